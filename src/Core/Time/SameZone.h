#pragma once

#include <QDateTime>
#include <QTimeZone>

// Moments and day starts in the zone of a reference moment. Local and UTC
// moments take Qt's fast paths: building a QTimeZone costs more than a frame.
inline QDateTime inZoneOf(const QDateTime &moment, const QDateTime &reference)
{
    switch (reference.timeSpec()) {
    case Qt::LocalTime:
        return moment.toLocalTime();
    case Qt::UTC:
        return moment.toUTC();
    default:
        return moment.toTimeZone(reference.timeZone());
    }
}

inline QDateTime dayStartIn(const QDate &day, const QDateTime &reference)
{
    switch (reference.timeSpec()) {
    case Qt::LocalTime:
        return day.startOfDay();
    case Qt::UTC:
        return day.startOfDay(Qt::UTC);
    default:
        return day.startOfDay(reference.timeZone());
    }
}
