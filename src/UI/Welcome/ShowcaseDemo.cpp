/*
 * Supplies the names, symbols, spoken text and sample jobs of the walkthrough's demos. The
 * functions keep no changing state: jobs are built backwards from the moment passed in, so the
 * same moment gives the same start times. The signal and hero lists go through JobStore::sorted()
 * before they are returned, while breakJobs() returns its pair in the order written.
 */
#include "UI/Welcome/ShowcaseDemo.h"

#include "Core/Jobs/JobStore.h"

#include <QObject>

#include <cmath>

namespace Showcase {

namespace {

Job job(const QString &id,
        const QString &title,
        const QString &detail,
        JobState state,
        const QDateTime &started)
{
    // Progress and end time stay at the defaults of Job; the callers fill in what their sample
    // needs.
    Job j;
    j.id = id;
    j.title = title;
    j.detail = detail;
    j.state = state;
    j.started = started;
    return j;
}

// A build as the terminal watch reports one.
Job build(JobState state,
          const QDateTime &started,
          const std::optional<QDateTime> &ended = std::nullopt)
{
    Job j = job(QStringLiteral("build"),
                QStringLiteral("make"),
                QStringLiteral("velmarch"),
                state,
                started);
    // Stays empty for a running build; a build that is done passes the moment it ended.
    j.ended = ended;
    return j;
}

Job download(const QDateTime &opened)
{
    Job j = job(QStringLiteral("download"),
                QStringLiteral("debian-12-amd64.iso"),
                QStringLiteral("Downloads"),
                JobState::Running,
                opened.addSecs(-300));
    // A fixed share, so the sample download never moves on while the walkthrough is open.
    j.progress = 0.72;
    return j;
}

// Whole numbers drop the fraction; a value that is no number reads as none.
QString whole(double value)
{
    if (!std::isfinite(value) || std::abs(value) > 1e9)
        return QStringLiteral("?");
    return QString::number(qint64(std::trunc(value)));
}

} // namespace

QList<ShowcaseDemo> available(bool lid)
{
    if (lid)
        return {ShowcaseDemo::Flip, ShowcaseDemo::Lid, ShowcaseDemo::Signal, ShowcaseDemo::Curtain};
    return {ShowcaseDemo::Flip, ShowcaseDemo::Signal, ShowcaseDemo::Curtain};
}

QString title(ShowcaseDemo demo)
{
    // There is no default case, so a compiler can warn when a new demo lacks a title. The empty
    // string after the switch covers a value outside the enum.
    switch (demo) {
    case ShowcaseDemo::Flip:
        return QObject::tr("Flip Clock");
    case ShowcaseDemo::Lid:
        return QObject::tr("Lid Tilt");
    case ShowcaseDemo::Signal:
        return QObject::tr("Colour Signal");
    case ShowcaseDemo::Curtain:
        return QObject::tr("Eye Break");
    }
    return {};
}

QString symbol(ShowcaseDemo demo)
{
    switch (demo) {
    case ShowcaseDemo::Flip:
        return QStringLiteral("clock.fill");
    case ShowcaseDemo::Lid:
        return QStringLiteral("laptopcomputer");
    case ShowcaseDemo::Signal:
        return QStringLiteral("bell.and.waves.left.and.right.fill");
    case ShowcaseDemo::Curtain:
        return QStringLiteral("eyes");
    }
    return {};
}

QString lidValue(std::optional<double> angle, double threshold, bool lidPast)
{
    // With an angle of 131.7, a threshold of 130 and lidPast set, the untranslated text is "131
    // degrees. Display threshold 130 degrees. Display on."
    const QString reading = angle ? whole(*angle) + QObject::tr(" degrees")
                                  : QObject::tr("Unknown");
    return reading + QObject::tr(". Display threshold ") + whole(threshold)
           + QObject::tr(" degrees. ")
           + (lidPast ? QObject::tr("Display on.") : QObject::tr("Display off."));
}

AwayTint tint(JobState state)
{
    // awayTint() takes a list of jobs, so the state is wrapped in a job that has nothing else set.
    Job one;
    one.state = state;
    return awayTint({one});
}

QList<Job> signalJobs(std::optional<JobState> state, const QDateTime &opened)
{
    QList<Job> jobs{download(opened)};
    // Before a signal has been chosen, the build is shown as running.
    const JobState s = state.value_or(JobState::Running);
    switch (s) {
    case JobState::Running:
        jobs.append(build(JobState::Running, opened.addSecs(-95)));
        break;
    case JobState::Done:
    case JobState::Finished:
        // Both end states share the sample, but s is passed on so the job keeps the one that was
        // asked for.
        jobs.append(build(s, opened.addSecs(-95), opened));
        break;
    case JobState::NeedsYou:
        jobs.append(job(QStringLiteral("claude"),
                        QStringLiteral("Claude Code"),
                        QStringLiteral("velmarch"),
                        JobState::NeedsYou,
                        opened.addSecs(-70)));
        break;
    case JobState::Failed: {
        Job test = job(QStringLiteral("test"),
                       QStringLiteral("cargo test"),
                       QStringLiteral("velmarch"),
                       JobState::Failed,
                       opened.addSecs(-41));
        test.ended = opened;
        jobs.append(test);
        break;
    }
    }
    return JobStore::sorted(jobs);
}

const QList<DemoBeat> &demoCycle()
{
    static const QList<DemoBeat> cycle{{0, 2.6}, {1, 2.8}, {2, 3.4}};
    // One round takes 2.6 + 2.8 + 3.4 = 8.8 seconds. The list is static, so the returned reference
    // stays valid.
    return cycle;
}

QList<Job> heroJobs(int step, int demo, const QDateTime &opened)
{
    Job first;
    if (step == 0) {
        // Only demo state 2 ends the build; the other states show it 95 seconds into its run.
        first = demo == 2 ? build(JobState::Done, opened.addSecs(-95), opened)
                          : build(JobState::Running, opened.addSecs(-95));
    } else {
        first = job(QStringLiteral("claude"),
                    QStringLiteral("Claude Code"),
                    QStringLiteral("velmarch"),
                    JobState::NeedsYou,
                    opened.addSecs(-70));
    }
    return JobStore::sorted({first, download(opened)});
}

QList<Job> breakJobs(const QDateTime &now)
{
    return {build(JobState::Running, now.addSecs(-154)),
            job(QStringLiteral("claude"),
                QStringLiteral("Claude Code"),
                QStringLiteral("velmarch"),
                JobState::Running,
                now.addSecs(-610))};
}

} // namespace Showcase
