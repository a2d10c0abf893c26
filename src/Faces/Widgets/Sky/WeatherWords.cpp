/*
 * Turns forecast data into what a card can show: a symbol code or a wind speed into words, and a
 * list of hours into one summary per calendar day. The functions keep no state between calls.
 * Dates are worked out in the zone of a reference time the caller passes, so day summaries and day
 * names agree when both get the same one.
 */
#include "Faces/Widgets/Sky/WeatherWords.h"

#include "Core/Time/DateText.h"
#include "Core/Time/SameZone.h"

#include <algorithm>
#include <cmath>

QString weatherWords(const std::optional<QString> &code)
{
    // Only the part before the first underscore counts: "lightrainshowers_day" is judged as
    // "lightrainshowers". A missing code leaves no pieces, so the base is empty and the dash at
    // the end is returned.
    const QStringList pieces = code.value_or(QString()).split(u'_', Qt::SkipEmptyParts);
    const QString base = pieces.value(0);
    const auto has = [&](const char *text) { return base.contains(QLatin1String(text)); };
    // The order decides mixed codes: "heavyrainandthunder" is Thunder because this test comes
    // before the one for rain.
    if (has("thunder"))
        return u"Thunder"_qs;
    if (has("sleet"))
        return u"Sleet"_qs;
    if (has("snow"))
        return u"Snow"_qs;
    if (has("rain")) {
        if (base.startsWith(QLatin1String("light")))
            return u"Light rain"_qs;
        if (base.startsWith(QLatin1String("heavy")))
            return u"Heavy rain"_qs;
        return u"Rain"_qs;
    }
    if (base == QLatin1String("clearsky"))
        return u"Clear"_qs;
    if (base == QLatin1String("fair"))
        return u"Fair"_qs;
    if (base == QLatin1String("partlycloudy"))
        return u"Partly cloudy"_qs;
    if (base == QLatin1String("cloudy"))
        return u"Cloudy"_qs;
    if (base == QLatin1String("fog"))
        return u"Fog"_qs;
    return u"–"_qs;
}

QList<WeatherDay> WeatherDay::days(const QList<WeatherHour> &hours, const QDateTime &from, int count)
{
    QList<WeatherDay> result;
    if (count <= 0 || !from.isValid())
        return result;
    const QDate first = inZoneOf(from, from).date();
    // Keeps the hour now running: at 14:30 the entry for 14:00 still counts, the one for 13:00
    // does not.
    const qint64 earliest = from.toMSecsSinceEpoch() - 3600 * 1000;
    for (int offset = 0; offset < count; ++offset) {
        const QDateTime start = dayStartIn(first.addDays(offset), from);
        // The day ends where the next one starts, not 24 hours on, as a clock change makes a day
        // shorter or longer.
        const QDateTime end = dayStartIn(first.addDays(offset + 1), from);
        if (!start.isValid() || !end.isValid())
            continue;
        const qint64 startMs = start.toMSecsSinceEpoch();
        const qint64 endMs = end.toMSecsSinceEpoch();
        // 13 hours after the day's start; the hour nearest to it lends the day its symbol, the
        // first in the list on a tie.
        const qint64 middle = startMs + 46800 * 1000LL;
        std::optional<WeatherDay> day;
        qint64 nearest = 0;
        for (const WeatherHour &hour : hours) {
            const qint64 at = hour.time.toMSecsSinceEpoch();
            if (at < startMs || at >= endMs || (offset == 0 && at < earliest))
                continue;
            const qint64 distance = std::llabs(at - middle);
            if (!day) {
                day = WeatherDay{start, hour.temperature, hour.temperature, hour.symbolCode};
                nearest = distance;
                continue;
            }
            day->high = std::max(day->high, hour.temperature);
            day->low = std::min(day->low, hour.temperature);
            if (distance < nearest) {
                nearest = distance;
                day->symbolCode = hour.symbolCode;
            }
        }
        if (day)
            result.append(*day);
    }
    return result;
}

namespace SkyText {

QString beaufort(double speed)
{
    struct Step
    {
        double below;
        const char *name;
    };
    static constexpr Step steps[] = {
        {0.5, "Calm"},
        {1.6, "Light air"},
        {3.4, "Light breeze"},
        {5.5, "Gentle breeze"},
        {8.0, "Moderate breeze"},
        {10.8, "Fresh breeze"},
        {13.9, "Strong breeze"},
        {17.2, "Near gale"},
        {20.8, "Gale"},
        {24.5, "Strong gale"},
        {28.5, "Storm"},
    };
    // The first limit above the speed wins, so a limit itself belongs to the next step: 0.5 is
    // Light air. From 28.5 on no step is left.
    for (const Step &step : steps) {
        if (step.below > speed)
            return QString::fromLatin1(step.name);
    }
    return u"Violent storm"_qs;
}

QString dayName(const QDateTime &date, const QDateTime &now, const QLocale &locale)
{
    const QDate day = inZoneOf(date, now).date();
    if (day == inZoneOf(now, now).date())
        return u"Today"_qs;
    return DateText::weekdayName(DateText::weekday(day), locale, DateText::Width::Short);
}

} // namespace SkyText
