#pragma once

class Defaults;

// The user's break settings in seconds, read afresh on every use so that a
// change on the settings page reaches the scheduler without a notification.
struct BreakPlan
{
    // Stored values are used as they stand, even outside the steppers'
    // ranges (an interval of 0 makes that break due at once). Only a break
    // length is capped, at a day, so that a hand-written year cannot hold a
    // strict curtain on screen for good.
    static constexpr double MaxLength = 24 * 60 * 60;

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
