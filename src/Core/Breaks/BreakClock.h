#pragma once

#include "Core/Breaks/BreakKind.h"
#include "Core/Breaks/BreakPlan.h"

#include <QDateTime>

#include <optional>

// Screen time counted since the last breaks, and the break that comes next.
// Never stored: every launch starts from zero.
struct BreakClock
{
    // One "later" chosen in the pill.
    struct Postponement
    {
        BreakKind kind = BreakKind::Eye;
        QDateTime until;
        bool usedStrictAllowance = false;
        friend bool operator==(const Postponement &, const Postponement &) = default;
    };

    struct Next
    {
        BreakKind kind = BreakKind::Eye;
        double seconds = 0;
        friend bool operator==(const Next &, const Next &) = default;
    };

    // Longest stretch one tick may count: a stalled timer or a clock set
    // forward never counts more.
    static constexpr double MaxTickSeconds = 120;
    // The shortest absence that counts as a break.
    static constexpr double MinAbsenceSeconds = 120;

    double sinceEye = 0;
    double sinceStretch = 0;
    double session = 0;
    std::optional<Postponement> postponement;

    // Counts one tick of screen time; gives the seconds counted.
    double advance(double elapsed, double away, const BreakPlan &plan);
    void finish(BreakKind kind, bool skipped);
    Next effectiveNext(const BreakPlan &plan, const QDateTime &now) const;
    // Turns a long enough absence into a break taken; gives whether it did.
    bool creditAway(double away, const BreakPlan &plan);

    friend bool operator==(const BreakClock &, const BreakClock &) = default;
};
