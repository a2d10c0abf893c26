/*
 * Keeps the job list that the views read, capped at MaxJobs, and works out its display order and
 * what changed while the user was away. An update replaces a job in place or appends it, then
 * evicts until the cap holds, so changed() goes out once the list is back within bounds. Sorting
 * works on a copy and leaves the insertion order alone, because eviction takes position in the
 * list as age.
 */
#include "Core/Jobs/JobStore.h"

#include "Shared/Wire.h"

#include <algorithm>

namespace {

int rank(JobState state)
{
    switch (state) {
    case JobState::NeedsYou:
        return 0;
    case JobState::Failed:
        return 1;
    case JobState::Running:
        return 2;
    case JobState::Done:
    case JobState::Finished:
        return 3;
    }
    return 3;
}

bool displaysBefore(const Job &a, const Job &b)
{
    const int rankA = rank(a.state);
    const int rankB = rank(b.state);
    if (rankA != rankB)
        return rankA < rankB;
    // Within one rank, unfinished jobs go by earliest start and finished ones by latest end, with
    // the start standing in for a missing end.
    if (!a.isFinished() && !b.isFinished())
        return a.started < b.started;
    if (a.isFinished() && b.isFinished())
        return a.ended.value_or(a.started) > b.ended.value_or(b.started);
    return false;
}

} // namespace

JobStore::JobStore(QObject *parent)
    : QObject(parent)
{}

void JobStore::update(const Job &job)
{
    const auto found = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const Job &held) {
        return held.id == job.id;
    });
    // Replacing in place keeps the job's position, so an update does not make it any newer for
    // eviction.
    if (found != m_jobs.end())
        *found = job;
    else
        m_jobs.append(job);
    while (m_jobs.size() > MaxJobs)
        evictOne();
    emit changed();
}

void JobStore::evictOne()
{
    QList<qsizetype> outside;
    for (qsizetype i = 0; i < m_jobs.size(); ++i) {
        if (isFromOutside(m_jobs.at(i)))
            outside.append(i);
    }

    // With 41 jobs, 31 of them from outside, the first finished outside job goes, or else the
    // first outside one; jobs found here are left alone.
    if (outside.size() > MaxFromOutside) {
        const auto finished = std::find_if(outside.cbegin(), outside.cend(), [&](qsizetype i) {
            return m_jobs.at(i).isFinished();
        });
        m_jobs.removeAt(finished != outside.cend() ? *finished : outside.first());
        return;
    }

    const auto finished = std::find_if(m_jobs.cbegin(), m_jobs.cend(), [](const Job &job) {
        return job.isFinished();
    });
    if (finished != m_jobs.cend()) {
        m_jobs.erase(finished);
        return;
    }
    // No job is finished at this point, so the oldest one not from outside goes. Of 41 jobs at
    // most 30 are from outside, which leaves at least 11 to pick from.
    const auto inside = std::find_if(m_jobs.cbegin(), m_jobs.cend(), [](const Job &job) {
        return !isFromOutside(job);
    });
    m_jobs.erase(inside != m_jobs.cend() ? inside : m_jobs.cbegin());
}

void JobStore::remove(const QString &id)
{
    m_jobs.removeIf([&](const Job &job) { return job.id == id; });
    emit changed();
}

void JobStore::clearFinished()
{
    m_jobs.removeIf([](const Job &job) { return job.isFinished(); });
    emit changed();
}

void JobStore::clearFinished(const QDateTime &endedBefore)
{
    m_jobs.removeIf([&](const Job &job) {
        return job.isFinished() && (!job.ended || *job.ended < endedBefore);
    });
    emit changed();
}

QList<Job> JobStore::sorted(QList<Job> jobs)
{
    std::stable_sort(jobs.begin(), jobs.end(), displaysBefore);
    return jobs;
}

bool JobStore::isFromOutside(const Job &job)
{
    return isOutsideID(job.id);
}

bool JobStore::isOutsideID(const QString &id)
{
    for (std::string_view prefix : Wire::prefixes) {
        if (id.startsWith(QLatin1String(prefix.data(), qsizetype(prefix.size()))))
            return true;
    }
    return false;
}

QList<Job> awaySummary(const QHash<QString, JobState> &before, const QList<Job> &after)
{
    QList<Job> changed;
    for (const Job &job : after) {
        if (job.state == JobState::Running || job.quiet)
            continue;
        const auto was = before.constFind(job.id);
        // A job absent from before counts as changed, so one that both started and ended in the
        // meantime is listed.
        if (was == before.cend() || *was != job.state)
            changed.append(job);
    }
    return JobStore::sorted(changed);
}
