#pragma once

#include "Core/Jobs/Job.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>

#include <chrono>
#include <functional>

class ContinuousSleep;
class Defaults;
class Clock;
class JobStore;

// The rules of one stretch away from the desk: when a display the user
// stepped away from opens, jobs they had already seen go and the states of
// the rest are remembered; when they return, the jobs that changed make the
// summary; after "lockAfterMinutes" of display the screen is due to lock.
class AwaySession final : public QObject
{
    Q_OBJECT

public:
    AwaySession(JobStore &jobs, Defaults &defaults, const Clock &clock, QObject *parent = nullptr);

    // The user stepped away idle ago: jobs that finished before then were
    // seen. Takes the snapshot and arms the scheduled lock.
    void begin(std::chrono::milliseconds idle);
    // The user is back: the jobs that appeared or changed state since
    // begin(), also kept as lastSummary(). Finished jobs are cleared and the
    // lock is disarmed.
    QList<Job> end();
    // A permanent display opened: nobody left, and no lock is pending.
    void permanentShown();
    // A permanent display ended: finished jobs go without a summary.
    void permanentEnded();

    bool isAway() const { return m_away; }
    const QList<Job> &lastSummary() const { return m_lastSummary; }
    bool isLockArmed() const;
    // The scheduled lock's sleep ended; tests call it by hand. "lockAfterMinutes"
    // is read again: a value raised meanwhile skips the lock.
    void lockTimeUp();

signals:
    void lockDue();
    // The summary of a return, for the panel that shows it.
    void returned(const QList<Job> &summary);

private:
    void disarmLock();

    JobStore &m_jobs;
    Defaults &m_defaults;
    const Clock &m_clock;
    ContinuousSleep *m_lockSleep;
    QDateTime m_lockStart;
    QHash<QString, JobState> m_statesAtShow;
    QList<Job> m_lastSummary;
    bool m_away = false;
};
