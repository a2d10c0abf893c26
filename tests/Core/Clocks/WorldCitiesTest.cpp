#include "Core/Clocks/WorldCities.h"
#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(WorldCities, searchOverGivenIds)
{
    const QList<QByteArray> ids = {"America/Argentina/Buenos_Aires",
                                   "America/New_York",
                                   "UTC",
                                   "Europe/Newry_Test",
                                   "Australia/Sydney",
                                   "Pacific/Newtown",
                                   "Etc/GMT+5"};
    struct Case
    {
        const char *name;
        QString query;
        QStringList excluding;
        int limit;
        QStringList expected;
    };
    const Case cases[] = {
        {"city prefix first, stable otherwise",
         "  new ",
         {},
         10,
         {"America/New_York", "Europe/Newry_Test", "Pacific/Newtown"}},
        {"region only: no reordering",
         "america",
         {},
         10,
         {"America/Argentina/Buenos_Aires", "America/New_York"}},
        {"underscore reads as space", "buenos aires", {}, 10, {"America/Argentina/Buenos_Aires"}},
        {"excluded ids skipped",
         "new",
         {"America/New_York"},
         10,
         {"Europe/Newry_Test", "Pacific/Newtown"}},
        {"limit", "new", {}, 1, {"America/New_York"}},
        {"ids without a slash are never offered", "utc", {}, 10, {}},
        {"blank query", "   ", {}, 10, {}},
        {"city prefix beats an earlier region match",
         "s",
         {},
         10,
         {"Australia/Sydney", "America/Argentina/Buenos_Aires", "Europe/Newry_Test"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WorldCities::search(c.query, c.excluding, c.limit, ids), c.expected);
    }
}

TEST(WorldCities, systemZonesAndOnlyThose)
{
    EXPECT_TRUE(WorldCities::search("new york", {}, 5).contains("America/New_York"));
    ASSERT_TRUE(WorldCities::zone("Europe/Berlin").has_value());
    EXPECT_EQ(WorldCities::zone("Europe/Berlin")->id(), "Europe/Berlin");
    for (const char *id : {"../../tmp/x", "../../../etc/localtime", "", "Nowhere/City"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(WorldCities::zone(QString::fromLatin1(id)), std::nullopt);
    }
    EXPECT_EQ(WorldCities::cityName("America/Argentina/Buenos_Aires"), "Buenos Aires");
}
