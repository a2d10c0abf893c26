#pragma once

#include "Core/Jobs/Job.h"

#include <QDateTime>
#include <QString>

#include <optional>

// This machine's internal battery.
class BatterySource
{
public:
    struct Reading
    {
        int percent = 0;
        bool charging = false;
        bool onAC = false;
        int minutesToFull = -1; // -1 while there is no estimate
        // The battery itself runs down, even where the machine counts as on
        // AC power (a charger too weak to keep up, or the moment of an unplug).
        bool discharging = false;

        friend bool operator==(const Reading &, const Reading &) = default;
    };

    virtual ~BatterySource() = default;

    // None without an internal battery. Cheap and safe on any thread: it
    // never waits for the system.
    virtual std::optional<Reading> read() const = 0;

    // The "battery" job while the battery charges on AC power below 100 %.
    static std::optional<Job> job(const std::optional<Reading> &reading, const QDateTime &now);
    // "45 min", "2 h 15 min".
    static QString duration(int minutes);
};
