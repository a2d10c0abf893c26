/*
 * Checks how forecast data becomes words: weather codes, wind speeds, day summaries and day names.
 * The code and wind tables concentrate on the places where two answers compete. The day tests
 * build hours by hand and group them by calendar day from a given moment, which decides the hours
 * that still count today.
 */
#include "Faces/Widgets/Sky/WeatherWords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(WeatherWords, CodesReadAsWords)
{
    struct Case
    {
        std::optional<QString> code;
        const char *words;
    };
    // A suffix such as _day or _night does not change the words, but case does. Where several
    // words occur in one code, thunder wins over rain, and sleet is named without its strength.
    // Only rain keeps light and heavy apart. Missing, empty and unknown codes share the dash.
    const Case cases[] = {
        {std::nullopt, "–"},
        {u""_qs, "–"},
        {u"clearsky_day"_qs, "Clear"},
        {u"fair_night"_qs, "Fair"},
        {u"partlycloudy_polartwilight"_qs, "Partly cloudy"},
        {u"fog"_qs, "Fog"},
        {u"cloudy"_qs, "Cloudy"},
        {u"Cloudy"_qs, "–"},
        {u"heavyrainandthunder"_qs, "Thunder"},
        {u"lightsleetshowers_night"_qs, "Sleet"},
        {u"heavysleetshowers"_qs, "Sleet"},
        {u"heavysnow"_qs, "Snow"},
        {u"lightsnow"_qs, "Snow"},
        {u"lightrainshowers_day"_qs, "Light rain"},
        {u"heavyrain"_qs, "Heavy rain"},
        {u"rainshowers_day"_qs, "Rain"},
        {u"_rain"_qs, "Rain"},
        {u"tornado"_qs, "–"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.value_or(u"(none)"_qs).toStdString());
        EXPECT_EQ(weatherWords(c.code), QString::fromUtf8(c.words));
    }
}

TEST(WeatherWords, WindScaleBoundsBelongToTheNextStep)
{
    struct Case
    {
        double speed;
        const char *name;
    };
    // Each limit opens the next step: 0.49 is calm and 0.5 light air. A speed that is not a number
    // fails every comparison with a limit, which leaves the last name.
    const Case cases[] = {
        {-3, "Calm"},
        {0.49, "Calm"},
        {0.5, "Light air"},
        {5.49, "Gentle breeze"},
        {10.79, "Fresh breeze"},
        {10.8, "Strong breeze"},
        {28.49, "Storm"},
        {28.5, "Violent storm"},
        {60, "Violent storm"},
        {std::numeric_limits<double>::quiet_NaN(), "Violent storm"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.speed);
        EXPECT_EQ(SkyText::beaufort(c.speed), QString::fromLatin1(c.name));
    }
}

namespace {

QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute), Qt::UTC);
}

// Without a code the symbol stays unset, which is not the same as an empty code.
WeatherHour hour(QDateTime time, double temperature, const char *code = nullptr)
{
    WeatherHour h;
    h.time = time;
    h.temperature = temperature;
    if (code)
        h.symbolCode = QString::fromLatin1(code);
    return h;
}

} // namespace

TEST(WeatherWords, ForecastDaysGroupHoursByCalendarDay)
{
    QList<WeatherHour> hours;
    // Temperatures run from 10 at 20:00 to 13 at 23:00, so a low tells which hour was the first to
    // count.
    for (int h = 20; h < 24; ++h)
        hours << hour(at(5, h), 10 + h - 20, "fog");
    // The symbol is picked by closeness to the early afternoon: 12:00 and 14:00 are equally far
    // from 13:00.
    hours << hour(at(6, 0), 3, "cloudy") << hour(at(6, 12), 12, "rain")
          << hour(at(6, 14), 14, "snow");
    hours << hour(at(7, 13), 8, "fair");

    // From 22:30 today counts 22:00 and 23:00, not 21:00.
    QList<WeatherDay> days = WeatherDay::days(hours, at(5, 22, 30), 5);
    ASSERT_EQ(days.size(), 3);
    EXPECT_EQ(days[0].day, at(5, 0));
    EXPECT_EQ(days[0].low, 12);
    EXPECT_EQ(days[0].high, 13);
    // Midnight belongs to the day it starts; 12:00 and 14:00 tie, the earlier wins.
    EXPECT_EQ(days[1], (WeatherDay{at(6, 0), 14, 3, u"rain"_qs}));
    // A day with a single hour has the same high and low.
    EXPECT_EQ(days[2].high, days[2].low);
    EXPECT_EQ(days[2].symbolCode, u"fair"_qs);

    // From 22:00 exactly, 21:00 is exactly an hour before and counts.
    EXPECT_EQ(WeatherDay::days(hours, at(5, 22), 1).first().low, 11);
    // With no hour left today the list starts tomorrow and is one shorter.
    days = WeatherDay::days(hours, at(6, 1, 30), 2);
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0].day, at(6, 0));
    // The last hour of the 6th, 14:00, is an hour and a half old. Two days were asked for, but the
    // dropped one is not made up at the end.
    days = WeatherDay::days(hours, at(6, 15, 30), 2);
    ASSERT_EQ(days.size(), 1);
    EXPECT_EQ(days[0].day, at(7, 0));

    // Zero days and no hours both give an empty list.
    EXPECT_TRUE(WeatherDay::days(hours, at(5, 22), 0).isEmpty());
    EXPECT_TRUE(WeatherDay::days({}, at(5, 22), 7).isEmpty());
}

TEST(WeatherWords, DayNames)
{
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    const QDateTime now = at(5, 10);
    // The last second of the day is still today; one second later, though just 14 hours ahead of
    // now, the weekday name takes over.
    EXPECT_EQ(SkyText::dayName(at(5, 23, 59).addSecs(59), now, uk), u"Today"_qs);
    EXPECT_EQ(SkyText::dayName(at(6, 0), now, uk), u"Wed"_qs);
}
