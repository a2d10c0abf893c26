#include "Core/Time/SystemClock.h"

#include <QElapsedTimer>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>
#include <thread>

TEST(SystemClock, readsTheWallClockInTheSystemZone)
{
    // The zone is looked up once a second per thread; a fresh thread looks at once.
    qputenv("TZ", "Asia/Tokyo");
    QDateTime now;
    std::thread([&] { now = SystemClock().now(); }).join();
    const QDateTime tokyo = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Asia/Tokyo"));
    qunsetenv("TZ");

    EXPECT_EQ(now.timeZone().id(), QByteArray("Asia/Tokyo"));
    EXPECT_LE(qAbs(now.secsTo(tokyo)), 2);
    // The fields are Tokyo's wall clock, not UTC's.
    EXPECT_LE(qAbs(QDateTime(now.date(), now.time(), QTimeZone::utc())
                       .secsTo(QDateTime(tokyo.date(), tokyo.time(), QTimeZone::utc()))),
              2);
}

// A TZ that names no zone Qt knows leaves the system zone invalid; the moment
// must stay valid, at the offset the C library uses for it (UTC for an
// unknown name), or every comparison with it fails.
TEST(SystemClock, aZoneQtDoesNotKnowGivesTheCLibrarysLocalTime)
{
    for (const char *tz : {"Nowhere/Else", "Etc/GMT--2", "XYZ-3"}) {
        SCOPED_TRACE(tz);
        qputenv("TZ", tz);
        tzset();
        const time_t seconds = time(nullptr);
        tm local{};
        localtime_r(&seconds, &local);
        QDateTime now;
        std::thread([&] { now = SystemClock().now(); }).join();
        qunsetenv("TZ");
        tzset();

        ASSERT_TRUE(now.isValid());
        EXPECT_TRUE(now.timeZone().isValid());
        EXPECT_EQ(now.offsetFromUtc(), local.tm_gmtoff);
        EXPECT_LE(qAbs(now.toSecsSinceEpoch() - qint64(seconds)), 2);
        EXPECT_TRUE(now.addSecs(3600) > now);
    }
}

// Reads within one millisecond share a moment; the next millisecond's read
// moves on with the wall clock.
TEST(SystemClock, aKeptMomentMovesOnWithTheWallClock)
{
    const SystemClock clock;
    const QDateTime first = clock.now();
    QDateTime later = first;
    QElapsedTimer waited;
    waited.start();
    while (later == first && waited.elapsed() < 1000)
        later = clock.now();
    EXPECT_GT(later, first);
    EXPECT_LE(qAbs(QDateTime::currentMSecsSinceEpoch() - later.toMSecsSinceEpoch()), 50);
    EXPECT_EQ(later.timeZone(), first.timeZone());
}
