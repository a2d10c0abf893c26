#pragma once

#include <QPointF>

#include <array>

// One of the three z's that rise beside a sleeping owl. Sizes and offsets
// are fractions of the owl's side; the offset is from the owl's centre,
// right and up.
struct SleepingZ
{
    static constexpr double RiseSeconds = 3.6;

    double phase = 0; // 0 to 1 through one rise
    double sizeFraction = 0;
    double opacity = 0;
    QPointF offsetFraction;

    // Each z a third of a rise behind the one before.
    static std::array<SleepingZ, 3> at(double seconds);

    friend bool operator==(const SleepingZ &, const SleepingZ &) = default;
};
