#pragma once

#include "Core/Weather/WeatherForecast.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

// A forecast symbol code in a few words: "Light rain", "Fog"; "–" for
// anything unknown.
QString weatherWords(const std::optional<QString> &code);

// The summary of one calendar day of the forecast.
struct WeatherDay
{
    QDateTime day; // the start of the day
    double high = 0;
    double low = 0;
    std::optional<QString> symbolCode;

    friend bool operator==(const WeatherDay &, const WeatherDay &) = default;

    // Up to `count` days from the day of `from`, in the zone of `from`; days
    // without hours are left out. Today counts only the hours from an hour
    // before `from` on.
    static QList<WeatherDay> days(const QList<WeatherHour> &hours, const QDateTime &from, int count);
};

namespace SkyText {

// The wind-scale name of a speed in metres per second.
QString beaufort(double metresPerSecond);
// "Today" on the day of `now`, else the short weekday name.
QString dayName(const QDateTime &date, const QDateTime &now, const QLocale &locale);

} // namespace SkyText
