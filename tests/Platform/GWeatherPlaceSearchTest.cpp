#include "Platform/Linux/GWeatherPlaceSearch.h"
#include "Platform/Linux/GWeatherCities.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

TEST(GWeatherPlaceSearch, readsAndSearchesOffTheMainThreadAndAnswersOnIt)
{
    std::atomic<QThread *> readOn = nullptr;
    std::atomic<int> reads = 0;
    const auto loader = [&] {
        readOn = QThread::currentThread();
        ++reads;
        return std::make_shared<const CityTable>(
            CityTable({{u"Oslo"_qs, 59.9, 10.75, {}, CityTable::areas(u"NO"_qs, {}), true}}));
    };
    GWeatherPlaceSearch search(loader);
    std::optional<CityTable::City> found, near;
    QThread *answeredOn = nullptr;
    bool answered = false;
    search.find(u"Oslo, Norway"_qs, [&](std::optional<CityTable::City> city) {
        found = city;
        answeredOn = QThread::currentThread();
        answered = true;
    });
    EXPECT_FALSE(answered) << "the answer comes later";
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
    EXPECT_EQ(found->name, u"Oslo"_qs);
    EXPECT_EQ(answeredOn, QCoreApplication::instance()->thread());
    EXPECT_NE(readOn.load(), QCoreApplication::instance()->thread());

    answered = false;
    search.nearest(59.91, 10.76, [&](std::optional<CityTable::City> city) {
        near = city;
        answered = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
    EXPECT_EQ(near->name, u"Oslo"_qs);

    // An answer for a search object that is gone is dropped.
    bool late = false;
    {
        GWeatherPlaceSearch gone([] { return std::make_shared<const CityTable>(); });
        gone.find(u"Oslo"_qs, [&](std::optional<CityTable::City>) { late = true; });
    }
    QTest::qWait(200);
    EXPECT_FALSE(late);
}

TEST(GWeatherCities, readsTheDesktopsWorldDatabase)
{
    const std::optional<CityTable> cities = GWeatherCities::load();
    ASSERT_TRUE(cities) << "./setup installs libgweather-4-0";
    EXPECT_GT(cities->size(), 4000);
    // Countries and states come from the database's own tree.
    const auto austin = cities->find(u"Austin, Texas, United States"_qs);
    ASSERT_TRUE(austin);
    EXPECT_NEAR(austin->latitude, 30.27, 0.05);
    EXPECT_TRUE(austin->areas.contains(u"TX"_qs));
    EXPECT_FALSE(austin->principal) << "Chicago is its zone's city";
}
