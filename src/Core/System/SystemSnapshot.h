#pragma once

#include "Platform/BatterySource.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// One published set of the machine's running figures, with short histories
// for the charts.
struct SystemSnapshot
{
    static constexpr int HistoryLength = 30;

    // Busy share between the two latest readings; none until two exist.
    std::optional<double> cpu;
    std::uint64_t memoryUsed = 0;
    std::uint64_t memoryTotal = 0;
    std::uint64_t swapUsed = 0;
    std::uint64_t swapTotal = 0;
    std::uint64_t diskFree = 0;
    std::uint64_t diskTotal = 0;
    double down = 0; // bytes per second
    double up = 0;
    double uptime = 0; // seconds
    std::optional<BatterySource::Reading> battery;
    // The hottest sensor, in degrees Celsius; none without sensors.
    std::optional<double> temperature;
    QList<double> cpuHistory;
    QList<double> memoryHistory;
    QList<double> downHistory;
    QList<double> upHistory;

    // Used over total, 0 while the total is 0.
    double memoryShare() const;
    // The used part of the start-up volume, 0 while its size is unknown.
    double diskShare() const;

    // "Zero bytes", "1.5 GB": base 1024, capped at the largest signed count.
    static QString bytes(std::uint64_t count);
    // "Zero bytes/s", "12.3 MB/s": base 1000, the whole bytes only.
    static QString rate(double bytesPerSecond);
    // "45 m", "3 h 7 m", "2 d 5 h".
    static QString duration(double seconds);
    // "75%": halves go up.
    static QString percent(double share);

    friend bool operator==(const SystemSnapshot &, const SystemSnapshot &) = default;
};
