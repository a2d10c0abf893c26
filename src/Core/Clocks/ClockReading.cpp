/*
 * Turns a moment into hour, minute and second texts in a given zone and joins them with colons.
 */
#include "Core/Clocks/ClockReading.h"

#include <QDateTime>
#include <QTimeZone>

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

ClockReading ClockReading::at(const QDateTime &moment, bool twentyFour, const QTimeZone &zone)
{
    const QTime time = moment.toTimeZone(zone).time();
    // Hours 0 and 12 both leave remainder 0 and show as 12; 13 shows as 1, without a leading zero.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return {twentyFour ? twoDigits(time.hour()) : QString::number(hour12),
            twoDigits(time.minute()),
            twoDigits(time.second())};
}

QString ClockReading::text(bool withSeconds) const
{
    QString result = hour + u':' + minute;
    if (withSeconds)
        result += u':' + second;
    return result;
}
