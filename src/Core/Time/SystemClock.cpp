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
    if (!system || ms - system->checkedAt >= 1000 || ms < system->checkedAt) {
        QTimeZone zone = QTimeZone::systemTimeZone();
        // A TZ naming no zone Qt knows leaves it invalid, and every moment in
        // it too: the C library's own offset for now stands in.
        if (!zone.isValid())
            zone = QTimeZone(QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc());
        system = Zone{zone, ms};
    }
    return QDateTime::fromMSecsSinceEpoch(ms, system->zone);
}
