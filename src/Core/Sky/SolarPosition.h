#pragma once

#include "Core/Sky/Sun.h"

#include <QDateTime>

#include <optional>

class QTimeZone;

// The sun's state at a moment: day or night, how far that day or night has
// run (0 to 1), and the next sunrise or sunset.
struct SolarPosition
{
    bool isDay = false;
    double progress = 0;
    std::optional<QDateTime> next;

    // Without a place the sun rises at 06:00 and sets at 18:00.
    static SolarPosition at(const QDateTime &date,
                            const std::optional<Sun::Place> &place,
                            const QTimeZone &zone);

    friend bool operator==(const SolarPosition &, const SolarPosition &) = default;
};
