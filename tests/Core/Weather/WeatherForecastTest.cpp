/*
 * Checks the parts of the weather code that need neither network nor event loop: cutting
 * coordinates, building a request, parsing a forecast, storing the cache record, scheduling the
 * next request and wording the display. The current time, the locale and the jitter are passed in
 * as arguments, so the expected results are exact. The helpers below build small forecast
 * documents, which the parsing and scheduling tests share.
 */
#include "Core/Weather/WeatherForecast.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Times default to 10 June 2024, the day used in the JSON and header strings below, so that both
// sides can be compared directly.
QDateTime utc(int hour, int minute = 0, int day = 10)
{
    return QDateTime(QDate(2024, 6, day), QTime(hour, minute), Qt::UTC);
}

// The data argument is pasted in as raw JSON, which lets a test leave out or spoil any part of a
// step.
QByteArray step(const QString &time, const QString &data)
{
    return (u"{\"time\":\""_qs + time + u"\",\"data\":"_qs + data + u'}').toUtf8();
}

QByteArray document(const QList<QByteArray> &steps)
{
    return "{\"type\":\"Feature\",\"properties\":{\"meta\":{},\"timeseries\":[" + steps.join(',')
           + "]}}";
}

} // namespace

TEST(WeatherLocation, CutsTowardZeroToFourDecimals)
{
    struct Case
    {
        double degrees;
        const char *text;
    };
    // Cutting is done on the binary value: 0.0003 times 10000 comes out just under 3 and is cut to
    // 2, hence "0.0002". A small negative value that is cut to zero must lose its sign as well.
    const Case cases[] = {
        {59.91387, "59.9138"},
        {-0.12349, "-0.1234"},
        {10.12349, "10.1234"},
        {-10.12349, "-10.1234"},
        {0, "0.0000"},
        {0.0003, "0.0002"},
        {-0.00001, "0.0000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_EQ(WeatherLocation::coordinate(c.degrees), QString::fromLatin1(c.text));
    }
}

TEST(WeatherLocation, KeepsAPointInACommaLocale)
{
    // The default locale belongs to the whole process, so it is put back below, or later tests
    // would inherit the decimal comma. The check between the two calls is an EXPECT, so a failure
    // does not skip the reset.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(WeatherLocation::coordinate(52.5), u"52.5000"_qs);
    QLocale::setDefault(QLocale::c());
}

TEST(WeatherRequest, SendsIfModifiedSinceOnlyWithAStoredBody)
{
    WeatherCache cache = WeatherCache::fresh({u"59.9138"_qs, u"10.7522"_qs});
    cache.lastModified = u"Mon, 10 Jun 2024 10:00:00 GMT"_qs;
    // A date alone is not enough: a 304 in reply would leave no body to show.
    EXPECT_FALSE(WeatherForecast::ifModifiedSince(cache));
    cache.body = "{}";
    EXPECT_EQ(WeatherForecast::ifModifiedSince(cache), cache.lastModified);
    EXPECT_EQ(
        WeatherForecast::address(u"http://127.0.0.1:8080"_qs, cache),
        u"http://127.0.0.1:8080/weatherapi/locationforecast/2.0/compact?lat=59.9138&lon=10.7522"_qs);
    // With an empty version the agent string falls back to 0.
    EXPECT_TRUE(
        WeatherForecast::userAgent({}, u"https://x.example"_qs).startsWith(u"Velmarch/0 "_qs));
}

TEST(WeatherParse, ReadsStepsAndRejectsBrokenDocuments)
{
    // The first step offers both symbols and the one-hour summary wins; the second has only the
    // six-hour summary and uses it. The last has neither wind nor symbol and still counts, as only
    // the temperature is required.
    const QByteArray normal = document({
        step(u"2024-06-10T10:00:00Z"_qs,
             u"{\"instant\":{\"details\":{\"air_temperature\":12.5,\"wind_speed\":3.1}},"
             "\"next_1_hours\":{\"summary\":{\"symbol_code\":\"rain\"}},"
             "\"next_6_hours\":{\"summary\":{\"symbol_code\":\"cloudy\"}}}"_qs),
        step(u"2024-06-10T11:00:00Z"_qs,
             u"{\"instant\":{\"details\":{\"air_temperature\":13}},"
             "\"next_6_hours\":{\"summary\":{\"symbol_code\":\"fair_day\"}}}"_qs),
        step(u"2024-06-10T12:00:00Z"_qs, u"{\"instant\":{\"details\":{\"wind_speed\":1}}}"_qs),
        step(u"2024-06-10T18:00:00Z"_qs, u"{\"instant\":{\"details\":{\"air_temperature\":9}}}"_qs),
    });
    const auto hours = WeatherForecast::parse(normal);
    ASSERT_TRUE(hours);
    ASSERT_EQ(hours->size(), 3); // the step without a temperature is skipped
    EXPECT_EQ(hours->at(0), (WeatherHour{utc(10), 12.5, 3.1, u"rain"_qs}));
    EXPECT_EQ(hours->at(1), (WeatherHour{utc(11), 13, std::nullopt, u"fair_day"_qs}));
    EXPECT_EQ(hours->at(2), (WeatherHour{utc(18), 9, std::nullopt, std::nullopt}));

    struct Case
    {
        const char *name;
        QByteArray body;
    };
    // A step that merely lacks a temperature is skipped, but a malformed one makes the whole parse
    // fail. So an absent next_1_hours is fine while one without a summary is not, and a bad time
    // is rejected even though that step has no temperature.
    const Case broken[] = {
        {"not JSON", "<html>portal</html>"},
        {"truncated", normal.left(normal.size() / 2)},
        {"no properties", "{\"type\":\"Feature\"}"},
        {"timeseries not an array", "{\"properties\":{\"timeseries\":{}}}"},
        {"missing instant", document({step(u"2024-06-10T10:00:00Z"_qs, u"{}"_qs)})},
        {"summary missing",
         document(
             {step(u"2024-06-10T10:00:00Z"_qs,
                   u"{\"instant\":{\"details\":{\"air_temperature\":1}},\"next_1_hours\":{}}"_qs)})},
        {"temperature a string",
         document({step(u"2024-06-10T10:00:00Z"_qs,
                        u"{\"instant\":{\"details\":{\"air_temperature\":\"1\"}}}"_qs)})},
        {"bad time", document({step(u"yesterday"_qs, u"{\"instant\":{\"details\":{}}}"_qs)})},
        {"huge", QByteArray(WeatherCache::MaxBody + 1, ' ')},
    };
    for (const Case &c : broken) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(WeatherForecast::parse(c.body));
    }
    // An empty timeseries is a valid forecast with no hours, distinct from nullopt. The scheduling
    // test relies on this when it uses such a document as a good answer.
    const auto empty = WeatherForecast::parse(document({}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}

TEST(WeatherParse, HttpDatesFollowRfc1123Only)
{
    EXPECT_EQ(WeatherForecast::httpDate(u"Mon, 10 Jun 2024 10:30:00 GMT"_qs), utc(10, 30));
    EXPECT_FALSE(WeatherForecast::httpDate(u"2024-06-10T10:30:00Z"_qs));
    EXPECT_FALSE(WeatherForecast::httpDate(u"Monday, 10-Jun-24 10:30:00 GMT"_qs));
    // A missing header arrives as nullopt and gives no date.
    EXPECT_FALSE(WeatherForecast::httpDate(std::nullopt));
}

TEST(WeatherCacheFile, RoundTripsAndRejectsBadRecords)
{
    WeatherCache cache = WeatherCache::fresh({u"59.9138"_qs, u"10.7522"_qs});
    // A fresh record has no body or dates yet, so this covers the absent fields; the second round
    // trip covers the filled ones.
    EXPECT_EQ(WeatherCache::fromJson(cache.toJson()), cache);
    // The two bytes \xc3\xa9 are one UTF-8 character; the body must come back byte for byte.
    cache.body = QByteArray("{\"x\":\"\xc3\xa9\"}");
    cache.lastModified = u"Mon, 10 Jun 2024 10:00:00 GMT"_qs;
    cache.expires = utc(11);
    cache.fetched = utc(10);
    cache.notBefore = utc(11, 1);
    cache.failures = 2;
    EXPECT_EQ(WeatherCache::fromJson(cache.toJson()), cache);
    // Seconds since 2001, Base64 body.
    EXPECT_TRUE(cache.toJson().contains("\"fetched\":739706400"));

    // Records that do parse as an object fail for one reason each: no notBefore, a latitude that
    // is a number and not text, negative failures, a body that is not Base64, and a time too large
    // for a date.
    const char *bad[] = {
        "",
        "not json",
        "[]",
        "{\"latitude\":\"1.0000\",\"longitude\":\"2.0000\",\"failures\":0}",
        "{\"latitude\":1,\"longitude\":\"2.0000\",\"notBefore\":0,\"failures\":0}",
        "{\"latitude\":\"1.0000\",\"longitude\":\"2.0000\",\"notBefore\":0,\"failures\":-1}",
        "{\"latitude\":\"1.0000\",\"longitude\":\"2.0000\",\"notBefore\":0,\"failures\":0,\"body\":"
        "\"@@\"}",
        "{\"latitude\":\"1.0000\",\"longitude\":\"2.0000\",\"notBefore\":1e300,\"failures\":0}",
    };
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(WeatherCache::fromJson(text));
    }
}

// Pins how one attempt changes the cache record. Success waits until the expiry, or 1800 seconds
// without one, kept between 60 and 21600, and clears the failure count. A failure with a status
// waits 600 seconds and one without a reply 60, doubled for each earlier failure up to 21600. The
// previous body stays after a failure.
TEST(WeatherSchedule, AnswersMoveTheNextRequest)
{
    const QDateTime now = utc(12);
    const QByteArray good = document(
        {step(u"2024-06-10T12:00:00Z"_qs,
              u"{\"instant\":{\"details\":{\"air_temperature\":1}}}"_qs)});
    // The stored values differ from what the answers bring, so the checks can tell a kept field
    // from a replaced one.
    WeatherCache stored = WeatherCache::fresh({u"1.0000"_qs, u"2.0000"_qs});
    stored.body = good;
    stored.fetched = utc(9);
    stored.lastModified = u"old"_qs;

    struct Case
    {
        const char *name;
        int failuresBefore;
        WeatherFetchResult result;
        qint64 waitSeconds; // before jitter
        int failuresAfter;
        bool bodyReplaced;
    };
    const QHash<QString, QString> expiresSoon{{u"expires"_qs, u"Mon, 10 Jun 2024 12:30:00 GMT"_qs},
                                              {u"last-modified"_qs, u"new"_qs}};
    const QByteArray other = document({});
    // Three failures before a 503 make it the fourth: 600 * 2 * 2 * 2 = 4800. For a 429 the longer
    // of this wait and Retry-After counts, and the latter may pass the cap, as 50000 does; given
    // as a date it is ignored. A count of 1000 shows that the doubling has to stop at the cap and
    // not overflow.
    const Case cases[] = {
        {"200 with expiry", 0, {200, expiresSoon, other}, 1800, 0, true},
        {"200 without expiry", 3, {200, {}, other}, 1800, 0, true},
        {"203 deprecated is still good", 0, {203, {}, other}, 1800, 0, true},
        {"expiry in the past",
         0,
         {200, {{u"expires"_qs, u"Mon, 10 Jun 2024 11:00:00 GMT"_qs}}, other},
         60,
         0,
         true},
        {"absurd expiry is capped",
         0,
         {200, {{u"expires"_qs, u"Thu, 01 Jan 2099 00:00:00 GMT"_qs}}, other},
         21600,
         0,
         true},
        {"304 keeps the body", 2, {304, expiresSoon, std::nullopt}, 1800, 0, false},
        {"2xx not parsing is a failure", 0, {200, {}, QByteArray("<html>")}, 600, 1, false},
        {"2xx without body", 0, {200, {}, std::nullopt}, 600, 1, false},
        {"503 after three failures", 3, {503, {}, QByteArray()}, 4800, 4, false},
        {"403", 0, {403, {}, QByteArray()}, 600, 1, false},
        {"429 retry-after longer",
         0,
         {429, {{u"retry-after"_qs, u"7200"_qs}}, QByteArray()},
         7200,
         1,
         false},
        {"429 retry-after shorter",
         0,
         {429, {{u"retry-after"_qs, u"300"_qs}}, QByteArray()},
         600,
         1,
         false},
        {"429 retry-after beyond the cap",
         0,
         {429, {{u"retry-after"_qs, u"50000"_qs}}, QByteArray()},
         50000,
         1,
         false},
        {"429 retry-after as a date",
         0,
         {429, {{u"retry-after"_qs, u"Mon, 10 Jun 2024 20:00:00 GMT"_qs}}, QByteArray()},
         600,
         1,
         false},
        {"no reply", 0, {}, 60, 1, false},
        {"no reply, third time", 2, {}, 240, 3, false},
        {"no reply, many times", 40, {}, 21600, 41, false},
        {"status after many failures", 1000, {500, {}, QByteArray()}, 21600, 1001, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WeatherCache before = stored;
        before.failures = c.failuresBefore;
        // The closing 0 is the jitter, so waitSeconds can be compared exactly.
        const WeatherCache after = WeatherForecast::afterAttempt(before, c.result, now, 0);
        EXPECT_EQ(now.secsTo(after.notBefore), c.waitSeconds);
        EXPECT_EQ(after.failures, c.failuresAfter);
        EXPECT_EQ(after.body, c.bodyReplaced ? c.result.body : stored.body);
        // A count of zero marks success here, since each failing case ends with at least one
        // failure.
        if (c.failuresAfter == 0) {
            EXPECT_EQ(after.fetched, now);
            EXPECT_EQ(after.lastModified, c.result.headers.value(u"last-modified"_qs, u"old"_qs));
        } else {
            EXPECT_EQ(after.fetched, stored.fetched);
            EXPECT_EQ(after.lastModified, stored.lastModified);
            EXPECT_EQ(after.expires, stored.expires);
        }
    }
    // A first attempt without reply waits 60 seconds, and 30.5 of jitter make 90500 ms. Whole
    // seconds would lose the half, hence msecsTo.
    const WeatherCache jittered = WeatherForecast::afterAttempt(stored, {}, now, 30.5);
    EXPECT_EQ(now.msecsTo(jittered.notBefore), 90500);
}

TEST(WeatherDisplay, PicksCurrentUpcomingAndTodaysRange)
{
    const QList<WeatherHour> hours = {
        {utc(10), 5, 2.0, u"rain"_qs},
        {utc(11), 7, {}, {}},
        {utc(12), 3, {}, {}},
        {utc(0, 0, 11), 20, {}, {}},
    };
    struct Case
    {
        QDateTime now;
        QDateTime current;
    };
    // The current hour is the latest one that has begun: 11:30 gives 11:00. Before the first hour
    // the first is used, and at 13:00 it is still 12:00 rather than tomorrow's entry.
    const Case cases[] = {{utc(11, 30), utc(11)},
                          {utc(11), utc(11)},
                          {utc(9), utc(10)},
                          {utc(13), utc(12)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(WeatherForecast::current(hours, c.now)->time, c.current);
    }
    EXPECT_FALSE(WeatherForecast::current({}, utc(11)));
    const auto next = WeatherForecast::upcoming(hours, utc(11, 30), 1);
    ASSERT_EQ(next.size(), 1);
    EXPECT_EQ(next.first().time, utc(12));
    EXPECT_TRUE(WeatherForecast::upcoming({}, utc(11), 8).isEmpty());

    const auto range = WeatherForecast::highLow(hours, utc(10, 30));
    ASSERT_TRUE(range);
    EXPECT_EQ(range->high, 7); // tomorrow's 20° never counts
    EXPECT_EQ(range->low, 3);
    // At 23:30 no hour of today is left. Hours already past do not count, so there is no range.
    EXPECT_FALSE(WeatherForecast::highLow(hours, utc(23, 30)));
}

TEST(WeatherDisplay, TemperaturesAndWindInTheLocale)
{
    const QLocale norway(QLocale::NorwegianBokmal, QLocale::Norway);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    struct Case
    {
        double celsius;
        QLocale locale;
        const char *text;
    };
    // Halves round away from zero, 20.5 to 21 and -2.5 to -3, and -0.4 must not show as minus
    // zero. The United States locale converts to Fahrenheit, where -40 is the same on both scales.
    const Case cases[] = {
        {-0.4, norway, "0°"},
        {20.5, norway, "21°"},
        {-2.5, norway, "-3°"},
        {0, us, "32°"},
        {-40, us, "-40°"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Norwegian number formatting may write the minus as U+2212, so it is turned into a plain
        // hyphen before comparing.
        EXPECT_EQ(WeatherForecast::temperature(c.celsius, c.locale).replace(QChar(0x2212), u'-'),
                  QString::fromUtf8(c.text));
    }
    // 5 m/s is 11.18 miles per hour. The Norwegian text may use metres per second or kilometres
    // per hour, where the same wind is 18.
    EXPECT_EQ(WeatherForecast::wind(5, us), u"11 mph"_qs);
    EXPECT_TRUE(WeatherForecast::wind(5, norway).contains(u'5')
                || WeatherForecast::wind(5, norway).contains(u"18"_qs));
    EXPECT_EQ(WeatherForecast::updatedText(utc(10), utc(10, 5), us), u"Updated 5 minutes ago"_qs);
    // Two hours and five minutes are shown in whole hours.
    EXPECT_EQ(WeatherForecast::updatedText(utc(10), utc(12, 5), us), u"Updated 2 hours ago"_qs);
}

TEST(WeatherDisplay, SymbolsFollowTheCodeRules)
{
    struct Case
    {
        const char *code;
        const char *symbol;
    };
    // Polar twilight counts as day. Thunder decides before sleet does, so heavy sleet with thunder
    // shows the plain bolt, while rain with thunder has a symbol of its own. Snow showers have a
    // day symbol, but at night fall back to the one for snow. Codes are case-sensitive, and an
    // unknown or empty one gives the plain cloud.
    const Case cases[] = {
        {"clearsky_polartwilight", "sun.max.fill"},
        {"clearsky_night", "moon.stars.fill"},
        {"snowshowers_night", "cloud.snow.fill"},
        {"snowshowers_day", "sun.snow.fill"},
        {"lightrainshowers_day", "cloud.sun.rain.fill"},
        {"heavyrainshowers_night", "cloud.moon.rain.fill"},
        {"heavysleetandthunder", "cloud.bolt.fill"},
        {"rainandthunder", "cloud.bolt.rain.fill"},
        {"lightrain", "cloud.drizzle.fill"},
        {"heavyrain", "cloud.heavyrain.fill"},
        {"sleet", "cloud.sleet.fill"},
        {"partlycloudy_night", "cloud.moon.fill"},
        {"fair_day", "cloud.sun.fill"},
        {"fog", "cloud.fog.fill"},
        {"cloudy", "cloud.fill"},
        {"", "cloud.fill"},
        {"Clearsky_day", "cloud.fill"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(WeatherForecast::symbol(QString::fromLatin1(c.code)),
                  QString::fromLatin1(c.symbol));
    }
    EXPECT_EQ(WeatherForecast::symbol(std::nullopt), u"cloud.fill"_qs);
}
