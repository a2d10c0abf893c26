/*
 * Keeps the arithmetic of the schedule: counted ticks grow three counters, a finished break or
 * long absence resets them, and the next break follows from what is left of each interval. The
 * caller passes in the time and the plan.
 */
#include "Core/Breaks/BreakClock.h"

#include <algorithm>
#include <cmath>

bool BreakClock::creditAway(double away, const BreakPlan &plan)
{
    const double threshold = std::max(MinAbsenceSeconds, plan.length);
    // Negated so that a NaN absence is refused too.
    if (!(away >= threshold))
        return false;
    // A long absence resets the stretch timer even with stretch breaks off.
    const BreakKind kind = away >= std::max(threshold, plan.stretchLength) ? BreakKind::Stretch
                                                                           : BreakKind::Eye;
    finish(kind, false);
    return true;
}

double BreakClock::advance(double elapsed, double away, const BreakPlan &plan)
{
    if (creditAway(away, plan))
        return 0;
    const double counted = std::isfinite(elapsed) ? std::clamp(elapsed, 0.0, MaxTickSeconds) : 0.0;
    sinceEye += counted;
    sinceStretch += counted;
    session += counted;
    return counted;
}

void BreakClock::finish(BreakKind kind, bool skipped)
{
    sinceEye = 0;
    if (!skipped)
        session = 0;
    if (kind == BreakKind::Stretch) {
        sinceStretch = 0;
        postponement.reset();
    } else if (postponement && postponement->kind == BreakKind::Eye) {
        postponement.reset();
    }
}

BreakClock::Next BreakClock::effectiveNext(const BreakPlan &plan, const QDateTime &now) const
{
    const double eyeLeft = std::max(0.0, plan.every - sinceEye);
    Next next{BreakKind::Eye, eyeLeft};
    // With intervals of 1200 and 3600 and an eye break due at 3000 seconds of stretch time, 3000 +
    // 0 + 600 reaches 3600, so the stretch comes now.
    if (plan.stretchOn) {
        const double stretchLeft = std::max(0.0, plan.stretchEvery - sinceStretch);
        if (stretchLeft <= eyeLeft)
            next = {BreakKind::Stretch, stretchLeft};
        else if (sinceStretch + eyeLeft + 0.5 * plan.every >= plan.stretchEvery)
            // A stretch due within half an eye interval takes the eye break's place.
            next = {BreakKind::Stretch, eyeLeft};
    }
    // A postponement only ever delays, and it delays whichever kind is next.
    if (postponement) {
        const double held = now.msecsTo(postponement->until) / 1000.0;
        next.seconds = std::max(next.seconds, held);
    }
    return next;
}
