#pragma once

class Defaults;

// The user's break settings in seconds, read afresh on every use so that a
// change on the settings page reaches the scheduler without a notification.
struct BreakPlan
{
    // The settings page offers 10 to 60 minutes, 10 to 60 seconds, 30 to
    // 120 minutes and 1 to 15 minutes; stored values outside these ranges
    // (written by hand or by another program) are pulled to the nearest end,
    // so a zero or a year never reaches the scheduler.
    static constexpr double MinEvery = 10 * 60, MaxEvery = 60 * 60;
    static constexpr double MinLength = 10, MaxLength = 60;
    static constexpr double MinStretchEvery = 30 * 60, MaxStretchEvery = 120 * 60;
    static constexpr double MinStretchLength = 60, MaxStretchLength = 15 * 60;

    double every = 1200;
    double length = 20;
    bool stretchOn = true;
    double stretchEvery = 3600;
    double stretchLength = 300;
    bool strict = false;

    static BreakPlan read(const Defaults &defaults);
    // The seconds a break of the kind lasts.
    double lengthOf(bool stretch) const { return stretch ? stretchLength : length; }

    friend bool operator==(const BreakPlan &, const BreakPlan &) = default;
};
