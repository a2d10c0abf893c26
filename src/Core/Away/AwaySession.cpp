/*
 * Compares the jobs at the start of an absence with those at its end and times the screen lock in
 * between. begin() stores the job states and starts the sleep; end() turns the stored states into
 * a summary, while permanentShown() drops them without one. When the sleep elapses, lockTimeUp()
 * decides from the away flag, the start time and the current setting whether lockDue() is emitted.
 */
#include "Core/Away/AwaySession.h"

#include "Core/Jobs/JobStore.h"
#include "Core/LogText.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Time/Clock.h"
#include "Core/Time/ContinuousSleep.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAway, "velmarch.away", QtInfoMsg)

AwaySession::AwaySession(JobStore &jobs, Defaults &defaults, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_jobs(jobs)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_lockSleep(new ContinuousSleep(this))
{
    connect(m_lockSleep, &ContinuousSleep::elapsed, this, &AwaySession::lockTimeUp);
}

void AwaySession::begin(std::chrono::milliseconds idle)
{
    m_jobs.clearFinished(m_clock.now().addMSecs(-idle.count()));
    m_statesAtShow.clear();
    for (const Job &job : m_jobs.jobs())
        m_statesAtShow.insert(job.id, job.state);
    m_away = true;

    // An earlier sleep is stopped before the setting is read, so a second begin() with the lock
    // turned off leaves none running.
    disarmLock();
    const qint64 minutes = m_defaults.integer(SettingKey::lockAfterMinutes);
    if (minutes <= 0)
        return;
    m_lockStart = m_clock.now();
    m_lockSleep->start(std::chrono::minutes(minutes));
}

QList<Job> AwaySession::end()
{
    disarmLock();
    m_away = false;
    m_lastSummary = awaySummary(m_statesAtShow, m_jobs.jobs());
    m_statesAtShow.clear();
    QStringList listed;
    for (const Job &job : std::as_const(m_lastSummary))
        listed.append(job.logName() + QLatin1Char(' ') + rawValue(job.state));
    qCInfo(lcAway).noquote() << "away summary:" << listed.join(QStringLiteral(", "));
    // Finished jobs go only after the summary has read the store, or they would be missing from
    // it.
    m_jobs.clearFinished();
    emit returned(m_lastSummary);
    return m_lastSummary;
}

void AwaySession::permanentShown()
{
    // A display replaced by the permanent one reports no end: its snapshot
    // is dropped with the lock.
    disarmLock();
    m_away = false;
    m_statesAtShow.clear();
}

void AwaySession::permanentEnded()
{
    disarmLock();
    m_jobs.clearFinished();
}

bool AwaySession::isLockArmed() const
{
    return m_lockSleep->isActive();
}

void AwaySession::lockTimeUp()
{
    m_lockSleep->stop();
    const qint64 minutes = m_defaults.integer(SettingKey::lockAfterMinutes);
    if (!m_away || minutes <= 0)
        return;
    // Started at 10 minutes and raised to 15, 600 seconds fall short of 900. After disarmLock()
    // the start is invalid and secsTo() gives 0, so nothing is emitted.
    if (m_lockStart.secsTo(m_clock.now()) >= minutes * 60)
        emit lockDue();
}

void AwaySession::disarmLock()
{
    m_lockSleep->stop();
    m_lockStart = {};
}
