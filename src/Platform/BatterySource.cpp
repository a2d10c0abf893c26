/*
 * Turns a battery reading into a job that exists only while charging can still make progress, with
 * the time left as its detail when an estimate of at least a minute is known.
 */
#include "Platform/BatterySource.h"

std::optional<Job> BatterySource::job(const std::optional<Reading> &reading, const QDateTime &now)
{
    if (!reading || !reading->charging || !reading->onAC || reading->percent >= 100)
        return std::nullopt;
    Job job;
    job.id = QStringLiteral("battery");
    job.title = QStringLiteral("Battery");
    if (reading->minutesToFull >= 1)
        job.detail = duration(reading->minutesToFull) + QStringLiteral(" to full");
    job.started = now;
    job.progress = reading->percent / 100.0;
    return job;
}

QString BatterySource::duration(int minutes)
{
    if (minutes <= 59)
        return QStringLiteral("%1 min").arg(minutes);
    // 135 minutes reads "2 h 15 min", and 120 reads "2 h 0 min".
    return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}
