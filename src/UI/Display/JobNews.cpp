/*
 * Finds news by comparing two lists of entries: of makes each list, fresh takes the difference,
 * and jobsFor leads the fresh entries back to their jobs.
 */
#include "UI/Display/JobNews.h"

namespace {

QString entry(const Job &job)
{
    // The state is part of the entry, so a job that goes from failed to done counts as new again.
    return job.id + QLatin1Char(' ') + rawValue(job.state);
}

} // namespace

QStringList JobNews::of(const QList<Job> &jobs)
{
    QStringList news;
    for (const Job &job : jobs) {
        if (job.state != JobState::Running && !job.quiet)
            news.append(entry(job));
    }
    return news;
}

QSet<QString> JobNews::fresh(const QStringList &before, const QStringList &after)
{
    QSet<QString> result(after.begin(), after.end());
    // Only additions remain; an entry that vanished from the later list is not news.
    for (const QString &old : before)
        result.remove(old);
    return result;
}

QList<Job> JobNews::jobsFor(const QSet<QString> &fresh, const QList<Job> &jobs)
{
    QList<Job> result;
    for (const Job &job : jobs) {
        // The same test as in of, made on the jobs as they are now: one that has since gone quiet
        // or runs again is left out.
        if (job.state != JobState::Running && !job.quiet && fresh.contains(entry(job)))
            result.append(job);
    }
    return result;
}

std::optional<FoleySound> JobNews::sound(AwayTint tint)
{
    switch (tint) {
    case AwayTint::NeedsYou:
        return FoleySound::needsYou;
    case AwayTint::Failed:
        return FoleySound::failed;
    case AwayTint::Finished:
    case AwayTint::Done:
        return FoleySound::done;
    case AwayTint::Calm:
        break;
    }
    return std::nullopt;
}
