/*
 * Picks the owl's mood and caption by priority, returning at the first match: a job needing the
 * user, a failure, a recent success, a break, running jobs, night, then idle. The order of the
 * blocks is the rule itself, so moving one changes which message wins.
 */
#include "Core/Owl/MascotStatus.h"

#include "Core/Jobs/Job.h"

#include <QDateTime>

// The window is half open: a job that ended 179.9 s ago still celebrates, one at 180 s does not,
// nor does one whose end lies after `now`.
static bool celebrates(const Job &job, const QDateTime &now)
{
    if (job.quiet || job.state != JobState::Done || !job.ended || !job.ended->isValid())
        return false;
    const qint64 since = job.ended->msecsTo(now);
    return since >= 0 && since < std::chrono::milliseconds(MascotStatus::CelebrationLength).count();
}

MascotStatus MascotStatus::status(const QList<Job> &jobs,
                                  bool night,
                                  bool onBreak,
                                  const QDateTime &now)
{
    // A quiet job never alarms or celebrates.
    for (const Job &job : jobs) {
        if (!job.quiet && job.state == JobState::NeedsYou)
            return {MascotMood::NeedsYou, job.title + QStringLiteral(" needs you")};
    }
    // A separate pass, so a job that needs the user wins even over a failure earlier in the list.
    for (const Job &job : jobs) {
        if (!job.quiet && job.state == JobState::Failed)
            return {MascotMood::NeedsYou, job.title + QStringLiteral(" failed")};
    }

    const Job *latest = nullptr;
    for (const Job &job : jobs) {
        // The strict comparison keeps the earlier job in the list when two ended at the same
        // moment.
        if (celebrates(job, now) && (!latest || *job.ended > *latest->ended))
            latest = &job;
    }
    if (latest)
        return {MascotMood::Celebrating, latest->title + QStringLiteral(" is done!")};

    if (onBreak)
        return {MascotMood::Stretching, QStringLiteral("Stretch, and look far away.")};

    // Quiet jobs are still watched.
    const qsizetype running = std::count_if(jobs.begin(), jobs.end(), [](const Job &job) {
        return job.state == JobState::Running;
    });
    if (running == 1)
        return {MascotMood::Working, QStringLiteral("Watching 1 job")};
    if (running > 1)
        return {MascotMood::Working,
                QStringLiteral("Watching ") + QString::number(running) + QStringLiteral(" jobs")};

    if (night)
        return {MascotMood::Sleeping, QStringLiteral("Night shift. Shh.")};
    return {MascotMood::Idle, QStringLiteral("All quiet. Coffee time.")};
}
