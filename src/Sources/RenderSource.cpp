/*
 * Turns the processor time of known applications into render jobs. read() takes a reading of the
 * process table, and sample() reduces it to seconds per application and process. Watch::jobs()
 * compares that sample with the one before and starts or ends a render once the rate has disagreed
 * with the application's state for SamplesToChange samples in a row. All memory between samples
 * lives in the Watch, so a Watch has to be given its samples in order; the first one it gets is
 * only a baseline.
 */
#include "Sources/RenderSource.h"

#include "Sources/ProcReader.h"
#include "Sources/ProcessTable.h"

#include <QHash>
#include <QSet>

namespace RenderSource {

// Matches by prefix and case, so "blender-bin" gives "Blender" and "BLENDER" gives none.
std::optional<QString> appNamed(const QString &processName)
{
    for (const App &app : apps) {
        if (processName.startsWith(QLatin1StringView(app.prefix)))
            return QString::fromLatin1(app.name);
    }
    return std::nullopt;
}

Sample sample(const QList<TerminalSource::Proc> &procs,
              const QDateTime &at,
              std::chrono::milliseconds monotonic,
              const std::function<std::optional<double>(std::int32_t)> &cpuSeconds,
              const std::function<std::optional<QString>(std::int32_t)> &executablePath)
{
    Sample result;
    result.at = at;
    result.monotonic = monotonic;
    for (const TerminalSource::Proc &process : procs) {
        // Command-line renders run in a terminal and show as terminal commands.
        if (process.hasTTY)
            continue;
        const std::optional<QString> app = appNamed(process.name);
        if (!app)
            continue;
        // A process whose time can't be read is left out, not counted as zero.
        const std::optional<double> seconds = cpuSeconds(process.pid);
        if (!seconds)
            continue;
        result.cpu[*app][ProcessID{process.pid, process.started}] = *seconds;
        // Asked of the application's processes in turn until one gives an absolute path.
        if (!result.apps.contains(*app)) {
            const std::optional<QString> path = executablePath(process.pid);
            if (path && path->startsWith(u'/'))
                result.apps.insert(*app, *path);
        }
    }
    return result;
}

Sample read(ProcessTable &table)
{
    const auto monotonic = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    const QList<TerminalSource::Proc> procs = table.read();
    QHash<std::int32_t, double> cpu;
    for (const TerminalSource::Proc &process : procs)
        cpu.insert(process.pid, process.cpuSeconds);
    // The wall time is taken after the table was read, so it lies past the start of the processes
    // in it, as used() expects of new ones.
    return sample(
        procs,
        QDateTime::currentDateTimeUtc(),
        monotonic,
        [&cpu](std::int32_t pid) { return std::optional<double>(cpu.value(pid)); },
        &ProcReader::executable);
}

static double used(const Sample &last, const Sample &sample, const QString &app)
{
    double total = 0;
    const QMap<ProcessID, double> before = last.cpu.value(app);
    const QMap<ProcessID, double> now = sample.cpu.value(app);
    for (auto process = now.cbegin(); process != now.cend(); ++process) {
        const auto earlier = before.constFind(process.key());
        if (earlier != before.cend()) {
            // A counter never runs backwards; if it seems to, count nothing.
            total += qMax(0.0, process.value() - earlier.value());
        } else if (process.key().started >= last.at && process.key().started <= sample.at) {
            // Started since the last sample, so its whole time falls in between. An older process
            // that the last sample lacked is skipped: its total may reach far back.
            total += process.value();
        }
    }
    return total;
}

QList<Job> Watch::jobs(const Sample &sample)
{
    const std::optional<Sample> previous = std::exchange(last, sample);
    // A sample that is not later than the last one says nothing about rates:
    // the renders stay as they are.
    if (previous && sample.monotonic > previous->monotonic) {
        const double dt = std::chrono::duration<double>(sample.monotonic - previous->monotonic)
                              .count();
        QSet<QString> judged;
        for (auto app = sample.cpu.cbegin(); app != sample.cpu.cend(); ++app)
            judged.insert(app.key());
        // A rendering application with no process left is judged too: its rate is 0, which ends
        // the render.
        for (auto app = started.cbegin(); app != started.cend(); ++app)
            judged.insert(app.key());
        for (const QString &app : std::as_const(judged)) {
            const double rate = used(*previous, sample, app) / dt;
            const bool rendering = started.contains(app);
            // Two limits keep a render from flickering. Over 3 s, 1.8 s of processor time is a
            // rate of 0.6 and speaks for starting; 0.9 s is 0.3 and changes neither state; 0.3 s
            // is 0.1 and speaks for stopping.
            const bool disagrees = rendering ? rate < StopRate : rate >= StartRate;
            int &streak = streaks[app];
            streak = disagrees ? streak + 1 : 0;
            if (streak >= SamplesToChange) {
                if (rendering)
                    started.remove(app);
                else
                    started.insert(app, sample.at);
                streak = 0;
            }
        }
    }

    QList<Job> result;
    for (auto app = started.cbegin(); app != started.cend(); ++app) {
        Job job;
        // The start is part of the id, so the next render of the same application gets a row of
        // its own.
        job.id = QStringLiteral("render:%1:%2").arg(app.key()).arg(app.value().toSecsSinceEpoch());
        job.title = app.key();
        job.detail = QStringLiteral("Rendering");
        job.started = app.value();
        std::optional<QString> path;
        // A sample that is not later keeps the renders, so a path it lacks comes from the sample
        // before.
        if (sample.apps.contains(app.key()))
            path = sample.apps.value(app.key());
        else if (previous && !(sample.monotonic > previous->monotonic)
                 && previous->apps.contains(app.key()))
            path = previous->apps.value(app.key());
        if (path)
            job.host = JobHost{*path, std::nullopt, std::nullopt};
        result.append(job);
    }
    return result;
}

} // namespace RenderSource
