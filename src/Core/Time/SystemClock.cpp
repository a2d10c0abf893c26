#include "Core/Time/SystemClock.h"

#include <QTimeZone>

#include <optional>

QDateTime SystemClock::now() const
{
    struct Zone
    {
        QTimeZone zone;
        qint64 checkedAt = 0;
    };
    thread_local std::optional<Zone> system;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    // A clock set back looks again at once.
    if (!system || ms - system->checkedAt >= 1000 || ms < system->checkedAt)
        system = Zone{QTimeZone::systemTimeZone(), ms};
    return QDateTime::fromMSecsSinceEpoch(ms, system->zone);
}
