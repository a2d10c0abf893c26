/*
 * Drives WeatherModel from end to end: a place is set for a face, the cache file is read on the
 * work pool, a request goes to the local ForecastServer if one is due, and the answer is shown and
 * saved. Time comes from a manual clock and jitter is zero, so notBefore can be compared exactly.
 * Tests queue the server's answers before setting a place, then wait with the event loop running,
 * because the server lives on the same thread. Short real waits are used to show that something
 * does not happen.
 */
#include "Core/Weather/WeatherModel.h"

#include "Core/Weather/ForecastServer.h"
#include "Core/WorkPool.h"
#include "Support/HangGuard.h"
#include "Support/ManualClock.h"

#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>

namespace {

const WeatherLocation Oslo{u"59.9138"_qs, u"10.7522"_qs};

// A forecast with one hour, at noon, the time at which the fixture's clock starts. The temperature
// tells one answer from another.
QByteArray forecast(double temperature)
{
    return QByteArray("{\"type\":\"Feature\",\"properties\":{\"timeseries\":[{\"time\":\"2024-06-"
                      "10T12:00:00Z\","
                      "\"data\":{\"instant\":{\"details\":{\"air_temperature\":")
           + QByteArray::number(temperature)
           + "}},\"next_1_hours\":{\"summary\":{\"symbol_code\":\"clearsky_day\"}}}}]}}";
}

// The order of the members matters: the fetcher needs the port of a listening server, and make()
// uses file, fetcher and clock, so the model comes last. It is also destroyed first, while what it
// was given still exists.
struct Fixture
{
    QTemporaryDir folder;
    ForecastServer server;
    ManualClock clock{QDateTime(QDate(2024, 6, 10), QTime(12, 0), Qt::UTC)};
    HttpWeatherFetcher fetcher{server.base(), u"Velmarch/1.0 https://x.example"_qs};
    // The cache subfolder does not exist at first, so tests that place a file there create it, and
    // otherwise saving has to.
    QString file = folder.filePath(u"cache/weather.json"_qs);
    std::unique_ptr<WeatherModel> model = make();

    // Called again on the same file, this stands for a restart of the application.
    std::unique_ptr<WeatherModel> make()
    {
        return std::make_unique<WeatherModel>(file, fetcher, clock, [] { return 0.0; });
    }
    // Waits for the model's read of its file, which runs on the work pool.
    bool read()
    {
        return QTest::qWaitFor([&] { return !model->isReadingFile(); }, 5000);
    }
    // Waits until the model has answered `count` requests in all.
    bool answered(qsizetype count)
    {
        // A request reaching the server does not mean its answer is processed. A notBefore later
        // than the clock shows that it is, since success and failure both move it at least 60
        // seconds ahead.
        return QTest::qWaitFor(
            [&] {
                return server.requests().size() >= count && model->cache()
                       && model->cache()->notBefore > clock.now();
            },
            5000);
    }
    // A missing file and one that does not parse both give nullopt.
    std::optional<WeatherCache> stored() const
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return WeatherCache::fromJson(f.readAll());
    }
};

} // namespace

TEST(WeatherModel, FirstPlaceFetchesAtOnceAndKeepsTheAnswer)
{
    Fixture f;
    f.server.push({200,
                   {{"Expires", "Mon, 10 Jun 2024 12:30:00 GMT"},
                    {"Last-Modified", "Mon, 10 Jun 2024 11:55:00 GMT"}},
                   forecast(14.5)});
    const QUuid face = QUuid::createUuid();
    f.model->setLocation(Oslo, face);
    ASSERT_TRUE(f.answered(1));
    const auto &request = f.server.requests().first();
    EXPECT_EQ(request.target, "/weatherapi/locationforecast/2.0/compact?lat=59.9138&lon=10.7522");
    EXPECT_EQ(request.headers.value("user-agent"), "Velmarch/1.0 https://x.example");
    EXPECT_FALSE(request.headers.contains("if-modified-since"));
    ASSERT_EQ(f.model->hours().size(), 1);
    EXPECT_EQ(f.model->hours().first().temperature, 14.5);
    EXPECT_EQ(f.model->cache()->failures, 0);
    ASSERT_TRUE(f.stored());
    EXPECT_EQ(*f.stored(), *f.model->cache());
    EXPECT_EQ(f.model->cache()->notBefore, QDateTime(QDate(2024, 6, 10), QTime(12, 30), Qt::UTC));

    // A relaunch shows the stored hours at once and waits for notBefore.
    f.model = f.make();
    f.model->setLocation(Oslo, face);
    ASSERT_TRUE(f.read());
    EXPECT_EQ(f.model->hours().size(), 1);
    // The clock still stands at 12:00 and the stored notBefore is 12:30, so no second request may
    // come in this time.
    QTest::qWait(200);
    EXPECT_EQ(f.server.requests().size(), 1);

    // Once it is due, the request is conditional; a 304 keeps the forecast.
    f.server.push({304, {{"Expires", "Mon, 10 Jun 2024 13:30:00 GMT"}}, {}});
    // One minute past the stored 12:30, which makes the request due. It also means that
    // answered(2) cannot be met by the old notBefore and has to see the new 13:30.
    f.clock.set(QDateTime(QDate(2024, 6, 10), QTime(12, 31), Qt::UTC));
    f.model->setLocation(std::nullopt, face);
    f.model->setLocation(Oslo, face);
    ASSERT_TRUE(f.answered(2));
    EXPECT_EQ(f.server.requests().at(1).headers.value("if-modified-since"),
              "Mon, 10 Jun 2024 11:55:00 GMT");
    EXPECT_EQ(f.model->hours().size(), 1);
    // The 304 brings no body but confirms the stored one, so the fetch time moves to now.
    EXPECT_EQ(f.model->cache()->fetched, f.clock.now());
}

TEST(WeatherModel, FailuresKeepTheLastGoodForecast)
{
    struct Case
    {
        const char *name;
        ForecastServer::Answer answer;
        qint64 waitSeconds;
    };
    const Case cases[] = {
        {"server error", {503, {}, "busy"}, 600},
        {"a page that is not a forecast", {200, {}, "<html>login</html>"}, 600},
        {"truncated forecast", {200, {}, forecast(3).left(40)}, 600},
        {"hang-up without reply", {200, {}, {}, 0, true}, 60},
        {"throttled", {429, {{"Retry-After", "7200"}}, {}}, 7200},
    };
    // A new fixture for each case gives it its own server, folder and failure count.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        WeatherCache good = WeatherCache::fresh(Oslo);
        good.body = forecast(9);
        good.fetched = f.clock.now().addSecs(-3600);
        QDir().mkpath(QFileInfo(f.file).absolutePath());
        QFile out(f.file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(good.toJson());
        // Closing flushes the record, so the model finds it whole.
        out.close();

        f.server.push(c.answer);
        if (c.answer.hangUp) // the client retries a dropped connection once
            f.server.push(c.answer);
        f.model->setLocation(Oslo, QUuid::createUuid());
        ASSERT_TRUE(f.answered(1));
        // The dropped connection and the client's own retry count as one failure, not two, which
        // is why the wait is 60 seconds and not 120.
        EXPECT_EQ(f.model->cache()->failures, 1);
        EXPECT_EQ(f.model->cache()->body, good.body);
        EXPECT_EQ(f.model->hours().first().temperature, 9);
        EXPECT_EQ(f.clock.now().secsTo(f.model->cache()->notBefore), c.waitSeconds);
        EXPECT_EQ(f.stored()->body, good.body);
    }
}

TEST(WeatherModel, LeavingWhileInFlightDropsTheAnswer)
{
    Fixture f;
    // The 300 ms delay leaves time to clear the place after the request has arrived but before the
    // answer is sent. The 500 ms wait further down outlasts it, so a late answer would show up in
    // the checks.
    f.server.push({200, {}, forecast(20), 300});
    const QUuid face = QUuid::createUuid();
    f.model->setLocation(Oslo, face);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.server.requests().isEmpty(); }, 5000));
    f.model->setLocation(std::nullopt, face);
    EXPECT_FALSE(f.model->isRefreshing());
    QTest::qWait(500);
    EXPECT_TRUE(f.model->hours().isEmpty());
    // The record is still the untouched one: a dropped answer counts neither as success nor as
    // failure, and nothing is written.
    EXPECT_EQ(f.model->cache(), WeatherCache::fresh(Oslo));
    EXPECT_FALSE(QFile::exists(f.file));
}

TEST(WeatherModel, ACorruptCacheFileIsReadAsNone)
{
    Fixture f;
    QDir().mkpath(QFileInfo(f.file).absolutePath());
    QFile out(f.file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The record breaks off in the middle, as after an interrupted write.
    out.write("{\"latitude\":\"59.9138\",\"longitude\":");
    out.close();
    f.model->loadCached(Oslo);
    ASSERT_TRUE(f.read());
    EXPECT_FALSE(f.model->cache());

    // The damaged file must not stand in the way of a request, and the answer replaces it.
    f.server.push({200, {}, forecast(1)});
    f.model->setLocation(Oslo, QUuid::createUuid());
    ASSERT_TRUE(f.answered(1));
    EXPECT_EQ(f.model->hours().size(), 1);
    EXPECT_TRUE(f.stored());
}

TEST(WeatherModel, ReadingTheCacheClearsTheCopyASaveCutShortLeft)
{
    Fixture f;
    const QString folder = QFileInfo(f.file).absolutePath();
    QDir().mkpath(folder);
    // The leftover carries the cache's name with a suffix of its own, and the cache file itself is
    // absent, so the folder must end up empty.
    QFile left(f.file + u".a1B2c3"_qs);
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("{\"latitude\":");
    left.close();
    f.model->loadCached(Oslo);
    ASSERT_TRUE(f.read());
    EXPECT_TRUE(QDir(folder).isEmpty());
}

TEST(WeatherModel, AFifoAsTheCacheFileIsReadAsNoneWithoutBlockingAndLeftAlone)
{
    Fixture f;
    QDir().mkpath(QFileInfo(f.file).absolutePath());
    ASSERT_EQ(::mkfifo(QFile::encodeName(f.file).constData(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here;
    // the guard is there for a model that gets stuck on it.
    const HangGuard guard;
    f.model->loadCached(Oslo);
    ASSERT_TRUE(f.read());
    EXPECT_FALSE(f.model->cache());

    f.server.push({200, {}, forecast(1)});
    f.model->setLocation(Oslo, QUuid::createUuid());
    ASSERT_TRUE(f.answered(1));
    EXPECT_EQ(f.model->hours().size(), 1);
    // Renaming over it would replace whatever node stands there; the answer is not kept.
    struct stat status;
    // Unlike stat, lstat looks at the node itself and would not follow a link put in its place.
    ASSERT_EQ(::lstat(QFile::encodeName(f.file).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    // QDir::System is needed for the FIFO to be listed at all. The single name also shows that no
    // temporary file was left beside it.
    EXPECT_EQ(QDir(QFileInfo(f.file).absolutePath())
                  .entryList(QDir::Files | QDir::System | QDir::Hidden),
              QStringList{"weather.json"});
}

TEST(WeatherModel, LoadCachedNeverSendsAndIgnoresOtherPlaces)
{
    Fixture f;
    // The latitude differs from Oslo's by one in the last decimal, and that already makes it
    // another place.
    WeatherCache elsewhere = WeatherCache::fresh({u"59.9139"_qs, u"10.7522"_qs});
    elsewhere.body = forecast(5);
    QDir().mkpath(QFileInfo(f.file).absolutePath());
    QFile out(f.file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(elsewhere.toJson());
    out.close();
    f.model->loadCached(Oslo);
    ASSERT_TRUE(f.read());
    EXPECT_FALSE(f.model->cache());
    f.model->loadCached({u"59.9139"_qs, u"10.7522"_qs});
    ASSERT_TRUE(f.read());
    EXPECT_EQ(f.model->hours().size(), 1);
    QTest::qWait(100);
    EXPECT_TRUE(f.server.requests().isEmpty());
}

TEST(WeatherModel, APlaceLeftWhileItsFileIsReadNeverShowsOrAsks)
{
    Fixture f;
    WeatherCache kept = WeatherCache::fresh(Oslo);
    kept.body = forecast(5);
    // Were this record used, it would hold back the request for an hour; its 5 degrees against the
    // server's 11 show which one won.
    kept.notBefore = f.clock.now().addSecs(3600);
    QDir().mkpath(QFileInfo(f.file).absolutePath());
    QFile out(f.file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(kept.toJson());
    out.close();

    // Moved on before the read of the first place's file is back.
    const WeatherLocation bergen{u"60.3913"_qs, u"5.3221"_qs};
    f.server.push({200, {}, forecast(11)});
    const QUuid face = QUuid::createUuid();
    f.model->setLocation(Oslo, face);
    f.model->setLocation(bergen, face);
    ASSERT_TRUE(f.answered(1));
    EXPECT_TRUE(f.model->cache()->belongsTo(bergen));
    EXPECT_EQ(f.model->hours().first().temperature, 11);
    // Gives the abandoned read time to come back, when it must neither replace the forecast nor
    // send a request for the first place.
    QTest::qWait(200);
    ASSERT_EQ(f.server.requests().size(), 1);
    EXPECT_TRUE(f.server.requests().first().target.contains("lat=60.3913"));
}

TEST(WeatherModel, AnswersAreDecodedOnTheWorkPoolNotWhereTheFacesAreDrawn)
{
    Fixture f;
    f.server.push({200, {}, forecast(12)});
    f.model->setLocation(Oslo, QUuid::createUuid());
    // The file is read on the same pool, so that has to finish before the workers are blocked, or
    // no request would be sent.
    ASSERT_TRUE(f.read());

    // GIVEN every worker of the pool busy while the answer comes in
    QThreadPool &pool = WorkPool::shared();
    QSemaphore hold;
    std::atomic<int> held = 0;
    // One task per thread, each held at the semaphore, leaves no worker free. The counter is
    // atomic because the tasks raise it from different threads.
    for (int i = 0; i < pool.maxThreadCount(); ++i)
        pool.start([&] {
            ++held;
            hold.acquire();
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return held == pool.maxThreadCount(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.server.requests().size() == 1; }, 5000));
    // Long enough for the answer to come in; decoding it on this thread would make the hours
    // appear here already.
    QTest::qWait(300);
    // THEN the answer waits for a worker, and is shown and kept once one is free.
    EXPECT_TRUE(f.model->hours().isEmpty());
    EXPECT_FALSE(f.stored());
    // Each task takes one permit, so as many are released as there are threads.
    hold.release(pool.maxThreadCount());
    ASSERT_TRUE(f.answered(1));
    ASSERT_EQ(f.model->hours().size(), 1);
    EXPECT_EQ(f.model->hours().first().temperature, 12);
    EXPECT_EQ(*f.stored(), *f.model->cache());
}
