/*
 * Tracks which break screen is up with two independent flags, while the counters only grow, so a
 * test can tell a screen still open from one shown again.
 */
#pragma once

#include "Core/Breaks/BreakScreens.h"

// Counts what the scheduler opens and closes.
class FakeBreakScreens final : public BreakScreens
{
public:
    bool pill = false;
    bool curtain = false;
    int pillsShown = 0;
    int curtainsShown = 0;
    double lastLength = 0;

    void showPill(BreakController &) override
    {
        pill = true;
        ++pillsShown;
    }
    void closePill() override { pill = false; }
    void showCurtain(BreakController &, BreakKind, const QDateTime &, double length) override
    {
        curtain = true;
        ++curtainsShown;
        lastLength = length;
    }
    void closeCurtain() override { curtain = false; }
};
