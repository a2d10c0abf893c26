#include "Core/Time/SystemClock.h"

#include <QTimeZone>

#include <gtest/gtest.h>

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
