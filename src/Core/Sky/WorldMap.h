#pragma once

#include <QList>

class QDateTime;

// The world's land as a coarse grid of cells, and where the sun stands
// overhead: what the World Map look draws.
struct WorldMap
{
    static constexpr int Rows = 40;
    static constexpr int Columns = 96;
    static constexpr double North = 84;
    static constexpr double Span = 144; // degrees of latitude, down to 60° south

    struct Point
    {
        double latitude = 0;
        double longitude = 0;

        friend bool operator==(const Point &, const Point &) = default;
    };

    // Row 0 is the northernmost; true is land.
    static const QList<QList<bool>> &land();
    static double rowLatitude(int row);
    static double columnLongitude(int column);
    // The point under the sun, from the day of the year and the UTC hour
    // and minute; seconds are ignored.
    static Point subsolar(const QDateTime &moment);
    // Whether the sun is above the horizon at a point (exactly on it is night).
    static bool isDay(const Point &point, const Point &subsolar);
};
