/*
 * Sums up the idle start and the jobs in one status line. The settings and charger state are taken
 * as a snapshot, while the current time is passed to each question, so a pause runs out without
 * anything being written. The line with jobs is tried first and hands over to the settings line
 * when no job is worth naming.
 */
#include "Core/Display/IdleStatus.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

#include <QTimeZone>

IdleStatus IdleStatus::read(const Defaults &defaults, bool onCharger)
{
    return {defaults.boolValue(SettingKey::autoStart),
            defaults.integer(SettingKey::idleMinutes),
            defaults.boolValue(SettingKey::alsoOnBattery),
            defaults.doubleValue(SettingKey::pausedUntil),
            onCharger};
}

bool IdleStatus::isPaused(const QDateTime &now) const
{
    // The setting is in seconds and the clock in milliseconds. At exactly the stored moment the
    // pause is over.
    return pausedUntil > double(now.toMSecsSinceEpoch()) / 1000.0;
}

bool IdleStatus::isLive(const QDateTime &now) const
{
    return autoStart && !isPaused(now) && (onCharger || alsoOnBattery);
}

QString IdleStatus::line(const QDateTime &now, const QLocale &locale) const
{
    // Off outranks a pause, and a pause outranks the battery, so the line names just one reason.
    if (!autoStart)
        return QStringLiteral("Idle start off");
    if (isPaused(now)) {
        // The end is shown in the zone of now, not necessarily the system's.
        const QDateTime until = QDateTime::fromMSecsSinceEpoch(qint64(pausedUntil * 1000.0),
                                                               now.timeZone());
        return QStringLiteral("Paused until ")
               + locale.toString(until.time(), QLocale::ShortFormat);
    }
    if (onCharger || alsoOnBattery)
        return QStringLiteral("Idle start after %1 min").arg(idleMinutes);
    return QStringLiteral("Idle start paused on battery");
}

QString IdleStatus::line(const QList<Job> &jobs, const QDateTime &now, const QLocale &locale) const
{
    struct Row
    {
        JobState state;
        const char *one;
        const char *several;
    };
    static constexpr Row rows[] = {
        {JobState::NeedsYou, "needs you", "jobs need you"},
        {JobState::Running, "running", "jobs running"},
    };
    // The row order is the priority: one job that needs the user hides three that are running.
    for (const Row &row : rows) {
        const Job *first = nullptr;
        qsizetype count = 0;
        for (const Job &job : jobs) {
            if (job.state != row.state)
                continue;
            if (!first)
                first = &job;
            ++count;
        }
        // A single job is named by its title; several are only counted.
        if (count == 1)
            return first->title + QLatin1Char(' ') + QLatin1String(row.one);
        if (count > 1)
            return QString::number(count) + QLatin1Char(' ') + QLatin1String(row.several);
    }
    return line(now, locale);
}
