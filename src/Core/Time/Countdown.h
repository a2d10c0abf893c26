#pragma once

class QDateTime;

// The time left until a target, in the largest unit that fits.
struct Countdown
{
    enum class Unit { Days, Hours, Minutes, Done };

    Unit unit = Unit::Done;
    int count = 0; // at least 1 unless done

    // Days count the midnights crossed in the zone of `now`, not 24-hour spans.
    static Countdown left(const QDateTime &target, const QDateTime &now);

    friend bool operator==(const Countdown &, const Countdown &) = default;
};
