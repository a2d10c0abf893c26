/*
 * Turns repeated busy readings into one steady build job. Watch::job() holds the state between
 * calls, while read() gives a reading that is not busy and project() finds a name in build
 * arguments.
 */
#include "Sources/XcodeBuildSource.h"

namespace XcodeBuildSource {

Reading read()
{
    return {};
}

std::optional<QString> project(const QStringList &args)
{
    static const QString marker = QStringLiteral("/DerivedData/");
    for (const QString &word : args) {
        const qsizetype at = word.indexOf(marker);
        if (at < 0)
            continue;
        // For "/x/DerivedData/My-App-abc/Build" the folder is "My-App-abc". Cutting at the last
        // dash gives "My-App", so dashes in the project name survive.
        const QString folder = word.mid(at + marker.size()).section(u'/', 0, 0);
        const qsizetype dash = folder.lastIndexOf(u'-');
        if (dash >= 0)
            return folder.left(dash);
    }
    return std::nullopt;
}

std::optional<Job> Watch::job(const Reading &reading, const QDateTime &now)
{
    const bool running = started.has_value();
    // One agreeing reading clears the streak, so the two that change the state must be
    // consecutive. The start is the time of the second one.
    if (reading.busy == running) {
        streak = 0;
    } else if (++streak >= 2) {
        started = reading.busy ? std::optional(now) : std::nullopt;
        project.reset();
        app.reset();
        streak = 0;
    }
    if (!started)
        return std::nullopt;
    // The first busy reading that knows a value fixes it for this build. A single idle reading in
    // between leaves the job as it was.
    if (reading.busy) {
        if (!project)
            project = reading.project;
        if (!app)
            app = reading.app;
    }

    Job job;
    job.id = QStringLiteral("xcode:%1").arg(started->toSecsSinceEpoch());
    job.title = QStringLiteral("Xcode build");
    job.detail = project;
    job.started = *started;
    if (app)
        job.host = JobHost{*app, std::nullopt, std::nullopt};
    return job;
}

} // namespace XcodeBuildSource
