#pragma once

#include "Core/Jobs/Job.h"

#include <QHash>
#include <QList>
#include <QObject>

// The one list of the user's running work, in insertion order. Every view
// that shows jobs reads it; sorted() gives the order they show.
class JobStore final : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype MaxJobs = 40;
    // Past this many jobs from outside, only jobs from outside are evicted.
    static constexpr qsizetype MaxFromOutside = 30;

    explicit JobStore(QObject *parent = nullptr);

    const QList<Job> &jobs() const { return m_jobs; }

    // Every call counts as a change, even one that leaves the list as it was.
    void update(const Job &job);
    void remove(const QString &id);
    void clearFinished();
    // A finished job without an end counts as ended long ago.
    void clearFinished(const QDateTime &endedBefore);

    // Needs you, failed, running, then the rest; the order of every job list.
    static QList<Job> sorted(QList<Job> jobs);
    // Reported through the command channel rather than found here.
    static bool isFromOutside(const Job &job);
    static bool isOutsideID(const QString &id);

signals:
    void changed();

private:
    void evictOne();

    QList<Job> m_jobs;
};

// The jobs the "While you were away" panel lists: those not running, not
// quiet, whose state differs from the one recorded when the user left.
QList<Job> awaySummary(const QHash<QString, JobState> &before, const QList<Job> &after);
