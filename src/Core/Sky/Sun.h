#pragma once

#include <QDateTime>

class QTimeZone;

// Sunrise and sunset by a compact form of the standard sunrise equation.
struct Sun
{
    // Degrees, north and east positive.
    struct Place
    {
        double latitude = 0;
        double longitude = 0;
        friend bool operator==(const Place &, const Place &) = default;
    };

    struct Day
    {
        enum class Kind { Normal, AlwaysUp, AlwaysDown };

        Kind kind = Kind::Normal;
        // Only for Normal.
        QDateTime sunrise;
        QDateTime sunset;

        static Day normal(const QDateTime &sunrise, const QDateTime &sunset)
        {
            return {Kind::Normal, sunrise, sunset};
        }
        static Day alwaysUp() { return {Kind::AlwaysUp, {}, {}}; }
        static Day alwaysDown() { return {Kind::AlwaysDown, {}, {}}; }

        friend bool operator==(const Day &, const Day &) = default;
    };

    // The sun on the day in zone that contains date: polar day, polar night,
    // or its sunrise and sunset (in UTC).
    static Day day(const QDateTime &date, double latitude, double longitude, const QTimeZone &zone);
};
