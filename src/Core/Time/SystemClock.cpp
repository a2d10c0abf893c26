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
    // A frame asks several times within one millisecond, and a moment in a
    // named zone costs a lookup of its offset each time it is made.
    thread_local QDateTime last;
    thread_local qint64 lastMs = 0;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    // A clock set back looks again at once.
    if (!system || ms - system->checkedAt >= 1000 || ms < system->checkedAt) {
        QTimeZone zone = QTimeZone::systemTimeZone();
        // A TZ naming no zone Qt knows leaves it invalid, and every moment in
        // it too: the C library's own offset for now stands in.
        if (!zone.isValid())
            zone = QTimeZone(QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc());
        system = Zone{zone, ms};
    } else if (ms == lastMs && last.isValid()) {
        return last;
    }
    last = QDateTime::fromMSecsSinceEpoch(ms, system->zone);
    lastMs = ms;
    return last;
}
