#pragma once

#include <QString>

class QDateTime;
class QTimeZone;

// The time of one moment as the three texts a clock shows.
struct ClockReading
{
    QString hour;
    QString minute;
    QString second;

    static ClockReading at(const QDateTime &moment, bool twentyFour, const QTimeZone &zone);
    QString text(bool withSeconds) const;

    friend bool operator==(const ClockReading &, const ClockReading &) = default;
};
