#pragma once

#include "Core/Breaks/BreakKind.h"
#include "Core/Breaks/SmartPause.h"

#include <QDateTime>

// Where a rest came from; a preview is never recorded.
enum class BreakOrigin { Scheduled, Manual, Preview };

// Where the break scheduler stands.
struct BreakPhase
{
    enum class State { Held, Warning, Resting, Off, Counting };

    State state = State::Off;
    SmartPauseReason reason = SmartPauseReason::Call; // while held
    BreakKind kind = BreakKind::Eye;                  // while warning or resting
    QDateTime ends;                                   // while warning or resting
    BreakOrigin origin = BreakOrigin::Scheduled;      // while resting

    static BreakPhase off() { return {}; }
    static BreakPhase counting() { return {State::Counting}; }
    static BreakPhase held(SmartPauseReason why) { return {State::Held, why}; }
    static BreakPhase warning(BreakKind kind, const QDateTime &ends)
    {
        return {State::Warning, SmartPauseReason::Call, kind, ends};
    }
    static BreakPhase resting(BreakKind kind, const QDateTime &ends, BreakOrigin origin)
    {
        return {State::Resting, SmartPauseReason::Call, kind, ends, origin};
    }

    bool is(State s) const { return state == s; }
    bool isPreview() const { return state == State::Resting && origin == BreakOrigin::Preview; }

    friend bool operator==(const BreakPhase &, const BreakPhase &) = default;
};
