/*
 * Places a moment within the current day or night, using calculated sun times or fixed ones when
 * no place is given. Only the local day's sunrise and sunset are computed; the neighbouring events
 * are taken to lie exactly 24 hours away.
 */
#include "Core/Sky/SolarPosition.h"

#include <QTimeZone>

#include <algorithm>

namespace {

constexpr qint64 DayMSecs = 86'400'000;

// Clamps the share to 0 to 1. An empty or negative span avoids the division and counts as finished
// once any time has passed.
double fraction(qint64 numerator, qint64 denominator)
{
    if (denominator <= 0)
        return numerator > 0 ? 1 : 0;
    return std::clamp(double(numerator) / double(denominator), 0.0, 1.0);
}

QDateTime atTime(const QDate &day, QTime time, const QTimeZone &zone, const QDateTime &fallback)
{
    const QDateTime moment(day, time, zone);
    return moment.isValid() ? moment : fallback;
}

} // namespace

SolarPosition SolarPosition::at(const QDateTime &date,
                                const std::optional<Sun::Place> &place,
                                const QTimeZone &zone)
{
    const QDateTime local = date.toTimeZone(zone);
    Sun::Day day;
    if (place) {
        day = Sun::day(date, place->latitude, place->longitude, zone);
    } else {
        day = Sun::Day::normal(atTime(local.date(), QTime(6, 0), zone, date),
                               atTime(local.date(), QTime(18, 0), zone, date));
    }

    // In polar day or night nothing rises or sets, so progress runs from local midnight over 24
    // hours and next stays empty.
    if (day.kind != Sun::Day::Kind::Normal) {
        const QDateTime midnight = atTime(local.date(), QTime(0, 0), zone, date);
        return {day.kind == Sun::Day::Kind::AlwaysUp,
                fraction(midnight.msecsTo(date), DayMSecs),
                std::nullopt};
    }

    const QDateTime &rise = day.sunrise;
    const QDateTime &set = day.sunset;
    // With sunrise at 06:00 and sunset at 18:00, 03:00 is 9 of 12 hours into the night, a progress
    // of 0.75.
    if (date < rise) {
        const QDateTime lastSet = set.addMSecs(-DayMSecs);
        return {false, fraction(lastSet.msecsTo(date), lastSet.msecsTo(rise)), rise};
    }
    if (date >= set) {
        const QDateTime nextRise = rise.addMSecs(DayMSecs);
        return {false, fraction(set.msecsTo(date), set.msecsTo(nextRise)), nextRise};
    }
    return {true, fraction(rise.msecsTo(date), rise.msecsTo(set)), set};
}
