#pragma once

#include "Core/Jobs/Job.h"
#include "Sources/TerminalSource.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class ProcessTable;

// Video converters and 3-D packages busy rendering, judged by the processor
// time their processes use between two samples.
namespace RenderSource {

struct App
{
    const char *prefix; // of the kernel's process name, exact case
    const char *name;
};

// The first row whose prefix begins a process's name wins.
inline constexpr App apps[] = {
    {"Blender", "Blender"},
    {"blender", "Blender"},
    {"HandBrake", "HandBrake"},
    {"ghb", "HandBrake"},
    {"handbrake", "HandBrake"},
};

// In processor seconds per second: one core kept busy is 1.
inline constexpr double StartRate = 0.5;
inline constexpr double StopRate = 0.15;
inline constexpr int SamplesToChange = 2;

struct ProcessID
{
    std::int32_t pid = 0;
    QDateTime started;

    friend bool operator==(const ProcessID &, const ProcessID &) = default;
    friend bool operator<(const ProcessID &a, const ProcessID &b)
    {
        return a.pid != b.pid ? a.pid < b.pid : a.started < b.started;
    }
};

struct Sample
{
    QMap<QString, QMap<ProcessID, double>> cpu; // app, process, processor seconds so far
    QMap<QString, QString> apps;                // app, its executable
    QDateTime at;
    // Rates and order come from this clock: the wall clock may step back.
    std::chrono::milliseconds monotonic{0};

    friend bool operator==(const Sample &, const Sample &) = default;
};

struct Watch
{
    std::optional<Sample> last;
    QMap<QString, int> streaks;
    QMap<QString, QDateTime> started;

    QList<Job> jobs(const Sample &sample);

    friend bool operator==(const Watch &, const Watch &) = default;
};

std::optional<QString> appNamed(const QString &processName);

Sample sample(const QList<TerminalSource::Proc> &procs,
              const QDateTime &at,
              std::chrono::milliseconds monotonic,
              const std::function<std::optional<double>(std::int32_t pid)> &cpuSeconds,
              const std::function<std::optional<QString>(std::int32_t pid)> &executablePath);
// A sample of the table's processes: their processor time comes with the table.
Sample read(ProcessTable &table);

} // namespace RenderSource
