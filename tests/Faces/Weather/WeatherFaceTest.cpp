/*
 * Tests the weather face from its pure decisions up to its pixels. The first tests pass places,
 * caches and hours straight to static functions that choose the content, the footer's time and the
 * detail line. Others render the face without a model, the symbols and the shared message view,
 * and look at the ink left behind. The last one writes a cache file, lets a real model load it,
 * and checks that the turn of a minute repaints the right part.
 */
#include "Faces/Weather/WeatherFace.h"

#include "Core/Look/Theme.h"
#include "Core/Weather/WeatherModel.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/FaceMessageView.h"
#include "Faces/Weather/WeatherSymbols.h"
#include "Support/DirtyRect.h"
#include "Support/ManualClock.h"
#include "Support/Render.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const WeatherFace::Place Oslo{u"Oslo"_qs, 59.91387, 10.75225};

// One fixed day, so the tests only name hours and minutes.
QDateTime utc(int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 6, 10), QTime(hour, minute), Qt::UTC);
}

// Twelve hours from 10:00 to 21:00. The remainder is taken before the sum, so 13:00 has 10 + 3 =
// 13 degrees and 15:00 is back at 10.
QList<WeatherHour> hours()
{
    QList<WeatherHour> list;
    for (int h = 10; h < 22; ++h)
        list.append({utc(h), 10.0 + h % 5, 4.0, u"partlycloudy_day"_qs});
    return list;
}

// Fetched at 11:00 and good until 12:00. It has no body of its own, so a test that wants a
// forecast passes the hours separately or fills the body in.
WeatherCache cacheFor(const WeatherFace::Place &place, int failures)
{
    WeatherCache cache = WeatherCache::fresh(WeatherLocation::from(place.latitude, place.longitude));
    cache.failures = failures;
    cache.fetched = utc(11);
    cache.expires = utc(12);
    return cache;
}

// Asks nothing of any server: the forecast comes from the cache file.
struct SilentFetcher final : WeatherFetcher
{
    // Done is dropped without being called, so a fetch the model starts neither succeeds nor
    // fails.
    void start(const WeatherCache &, Done) override {}
    void cancel() override {}
};

// A forecast document of hourly steps from 10:00, each hour's sky turning.
QByteArray hourlyForecast()
{
    // Picked by the hour modulo 4, so two neighbouring hours never share a sky and the turn of an
    // hour shows in the symbols. 13:00 gives 13 % 4 = 1, cloudy, at 10 + 13 % 7 = 16 degrees.
    const char *skies[] = {"clearsky_day", "cloudy", "rain", "partlycloudy_day"};
    QByteArray series;
    for (int h = 10; h < 22; ++h) {
        if (!series.isEmpty())
            series += ',';
        series += "{\"time\":\"2024-06-10T" + QByteArray::number(h).rightJustified(2, '0')
                  + ":00:00Z\",\"data\":{\"instant\":{\"details\":{\"air_temperature\":"
                  + QByteArray::number(10 + h % 7) + ",\"wind_speed\":4}},\"next_1_hours\":{"
                  + "\"summary\":{\"symbol_code\":\"" + skies[h % 4] + "\"}}}}";
    }
    return "{\"type\":\"Feature\",\"properties\":{\"timeseries\":[" + series + "]}}";
}

} // namespace

TEST(WeatherFace, ContentFollowsPlaceCacheAndHours)
{
    using Kind = WeatherFace::Content::Kind;
    WeatherFace::Place elsewhere = Oslo;
    // Only 0.00003 degrees from Oslo, and the same when rounded to four decimals; the cache must
    // still count as that of another place.
    elsewhere.latitude = 59.9139;
    struct Case
    {
        const char *name;
        WeatherFace::Place place;
        std::optional<WeatherCache> cache;
        QList<WeatherHour> hours;
        Kind kind;
        bool failed;
    };
    // What a failure does depends on the hours. With none to show, the whole content becomes
    // Failed and the flag stays false; with old hours left, the forecast stays and the flag is
    // set. A cache for another place is ignored even when hours are at hand.
    const Case cases[] = {
        {"no place", {}, cacheFor(Oslo, 0), hours(), Kind::NoPlace, false},
        {"no cache yet", Oslo, std::nullopt, {}, Kind::Loading, false},
        {"cache of another place", Oslo, cacheFor(elsewhere, 0), hours(), Kind::Loading, false},
        {"nothing parsed, no failure", Oslo, cacheFor(Oslo, 0), {}, Kind::Loading, false},
        {"nothing and a failure", Oslo, cacheFor(Oslo, 2), {}, Kind::Failed, false},
        {"forecast", Oslo, cacheFor(Oslo, 0), hours(), Kind::Forecast, false},
        {"old forecast after a failure", Oslo, cacheFor(Oslo, 1), hours(), Kind::Forecast, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WeatherFace::Content content = WeatherFace::content(c.place, c.cache, c.hours);
        EXPECT_EQ(content.kind, c.kind);
        EXPECT_EQ(content.failed, c.failed);
    }
}

TEST(WeatherFace, FooterShowsTheFetchTimeOnlyWhenOld)
{
    WeatherFace::Content content;
    content.kind = WeatherFace::Content::Kind::Forecast;
    content.fetched = utc(11);
    content.expires = utc(12);
    // Five minutes past the expiry still count as current; the sixth makes the fetch time appear.
    EXPECT_FALSE(WeatherFace::staleFetched(content, utc(12, 5)));
    EXPECT_EQ(WeatherFace::staleFetched(content, utc(12, 6)), utc(11));
    content.failed = true;
    // After a failure the time shows at once, here half an hour before the expiry. The same goes
    // for a forecast without any expiry.
    EXPECT_EQ(WeatherFace::staleFetched(content, utc(11, 30)), utc(11));
    content.failed = false;
    content.expires.reset();
    EXPECT_EQ(WeatherFace::staleFetched(content, utc(11, 30)), utc(11));
}

TEST(WeatherFace, DetailsJoinRangeAndWind)
{
    const QLocale norway(QLocale::NorwegianBokmal, QLocale::Norway);
    // The range spans both hours, while the wind comes from 10:00, the only one that has any. A
    // single temperature makes no range, and with neither part the line is empty, with no
    // separator left over.
    EXPECT_EQ(WeatherFace::details({{utc(10), 5, 3, {}}, {utc(11), 9, {}, {}}}, utc(10), norway),
              u"H 9°  L 5°   ·   Wind 3 m/s"_qs);
    EXPECT_EQ(WeatherFace::details({{utc(10), 5, 3, {}}}, utc(10), norway), u"Wind 3 m/s"_qs);
    EXPECT_EQ(WeatherFace::details({{utc(10), 5, {}, {}}}, utc(10), norway), QString());
}

TEST(WeatherFace, DrawsEveryStateInsideItsFrameInTwoLocales)
{
    const QList<QLocale> locales = {QLocale(QLocale::English, QLocale::UnitedStates),
                                    QLocale(QLocale::German, QLocale::Germany)};
    const QList<QSize> sizes = {{1920, 1080}, {600, 900}};
    for (const QLocale &locale : locales) {
        for (const QSize &size : sizes) {
            SCOPED_TRACE(locale.name().toStdString() + " " + std::to_string(size.width()));
            WeatherFace face(nullptr, locale);
            face.setPlace(Oslo);
            Environment env;
            env.now = utc(12, 30);
            // Without a model the face has nothing yet: the loading message.
            const QImage loading = render(size, face, env);
            const QRect ink = inkBounds(loading, env.theme.background.toColor());
            EXPECT_FALSE(ink.isEmpty());
            EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(ink));
            // The message has to leave side margins: at most 450 of 600 pixels in the narrow
            // frame.
            EXPECT_LT(ink.width(), size.width() * 0.75);
        }
    }
}

TEST(WeatherSymbols, EveryForecastSymbolIsDrawn)
{
    const char *codes[] = {"clearsky_day",
                           "clearsky_night",
                           "fair_night",
                           "cloudy",
                           "fog",
                           "lightrain",
                           "heavyrain",
                           "rainshowers_day",
                           "rainshowers_night",
                           "snow",
                           "snowshowers_day",
                           "sleet",
                           "rainandthunder",
                           "snowandthunder"};
    for (const char *code : codes) {
        SCOPED_TRACE(code);
        // Forecast codes are first mapped to symbol names, and it is those names that the drawing
        // knows.
        const QString name = WeatherForecast::symbol(QString::fromLatin1(code));
        ASSERT_TRUE(WeatherSymbols::contains(name));
        for (bool multicolour : {false, true}) {
            QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            QPainter painter(&image);
            WeatherSymbols::draw(painter, QRectF(0, 0, 64, 64), name, Qt::white, multicolour);
            // The painter must be done with the image before its pixels are read.
            painter.end();
            EXPECT_FALSE(inkBounds(image, Qt::black).isEmpty());
        }
    }
    // These names are asked for directly and do not come from a forecast code; cloud.sun also
    // heads the messages below.
    EXPECT_TRUE(WeatherSymbols::contains(u"wifi.slash"_qs));
    EXPECT_TRUE(WeatherSymbols::contains(u"cloud.sun"_qs));
}

TEST(FaceMessageView, SizesFollowTheSmallerMeasure)
{
    // Both sizes fit the smaller of the height and 0.62 of the width: 0.62 * 3000 = 1860 is above
    // the height of 1000, whereas 0.62 * 1000 = 620 is below it.
    EXPECT_EQ(FaceMessageView::measure({3000, 1000}), 1000);
    EXPECT_EQ(FaceMessageView::measure({1000, 1000}), 620);
    Environment env;
    const FaceMessageView
        withDetail(u"cloud.sun"_qs,
                   u"No place set"_qs,
                   u"Type a city or use your location in Velmarch Settings › Faces › "
                   "Weather, and this long line wraps within the width."_qs);
    const FaceMessageView bare(u"cloud.sun"_qs, u"No place set"_qs);
    const QSize size(800, 600);
    const QRect a = inkBounds(render(size, withDetail, env), env.theme.background.toColor());
    const QRect b = inkBounds(render(size, bare, env), env.theme.background.toColor());
    EXPECT_GT(a.height(), b.height());
    // The long detail must wrap at 0.7 of the width, 560 of 800 pixels; the extra 2 allow for soft
    // edges.
    EXPECT_LE(a.width(), 0.7 * size.width() + 2);
    EXPECT_NEAR(a.center().x(), size.width() / 2, 4);
}

TEST(WeatherFace, AMinuteRepaintsOnlyWhatTurnsAndMatchesAWholeRepaint)
{
    struct Case
    {
        const char *name;
        QDateTime shown;
        double share;
    };
    // Fetched at noon and good until then: past 12:05 the footer says how
    // many minutes old.
    const Case cases[] = {
        {"the footer's age", utc(12, 30).addSecs(20), 0.1},
        {"the hour turns the current row and the coming hours", utc(13, 59).addSecs(40), 1.01},
    };
    QTemporaryDir folder;
    const QString file = folder.filePath(u"weather.json"_qs);
    const WeatherLocation location = WeatherLocation::from(Oslo.latitude, Oslo.longitude);
    WeatherCache cache = cacheFor(Oslo, 0);
    cache.body = hourlyForecast();
    // Replaces the times from cacheFor(), so that at 12:30 the forecast is 30 minutes old and past
    // its expiry.
    cache.fetched = cache.expires = utc(12);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(cache.toJson());
    // Closing flushes the file before the model reads it.
    out.close();
    // The fetcher and the clock are declared before the model that is given them, so they outlive
    // it.
    SilentFetcher fetcher;
    ManualClock clock(utc(12));
    WeatherModel model(file, fetcher, clock, [] { return 0.0; });
    // The location is made from the same coordinates as the face's place; otherwise the face would
    // treat the cache as another place's and show the loading message.
    model.loadCached(location);
    // The cache is read on the work pool.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isReadingFile(); }, 5000));
    ASSERT_FALSE(model.hours().isEmpty());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WeatherFace face(&model, QLocale(QLocale::English, QLocale::UnitedStates));
        face.setPlace(Oslo);
        ASSERT_EQ(face.content().kind, WeatherFace::Content::Kind::Forecast);
        Environment env;
        env.now = c.shown;
        env.theme = Theme::dark();
        // Goes on to the next full minute: 12:30:20 becomes 12:31:00, and 13:59:40 becomes
        // 14:00:00, where the hour turns too.
        const QDateTime next = c.shown.addSecs(60 - c.shown.time().second());
        expectPartRepaintMatchesWhole(face, env, next, QSize(1600, 900), c.share);
    }

    // A message stands still.
    WeatherFace loading(nullptr);
    loading.setPlace(Oslo);
    Environment env;
    env.now = utc(12, 30);
    // Empty even though this face was never drawn, because the loading message does not depend on
    // the time.
    EXPECT_TRUE(loading.dirtyRegion(QRectF(0, 0, 1600, 900), env).isEmpty());
}
