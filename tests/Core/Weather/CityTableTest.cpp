/*
 * Checks the city search on two tables: a handmade one with several places called Paris, and one
 * parsed from time zone lines. Queries go through find, which weighs a name against an optional
 * country or state, while nearest goes from coordinates back to a city.
 */
#include "Core/Weather/CityTable.h"

#include <gtest/gtest.h>

namespace {

// Coordinates are degrees and minutes, with optional seconds, run together: +404251 is 40 + 42/60
// + 51/3600 = 40.7142, and -0740023 is -74.0064.
const QByteArray ZoneTab = "# comment\n"
                           "NO\t+5955+01045\tEurope/Oslo\n"
                           "FR\t+4852+00220\tEurope/Paris\n"
                           "US\t+404251-0740023\tAmerica/New_York\n";

// Several cities of one name, as the desktop's database has them; the
// principal one comes last so that order alone cannot pick it.
CityTable namesakes()
{
    using City = CityTable::City;
    const QStringList texas = CityTable::areas(u"US"_qs, {u"United States"_qs}, {u"Texas"_qs});
    const QStringList france = CityTable::areas(u"FR"_qs, {u"France"_qs});
    // The closing true lets the French Paris win a bare "Paris" although two others precede it.
    // Austin and New York lack it and are still found by name alone.
    return CityTable({
        City{u"Paris"_qs, 39.61, -87.70, {}, CityTable::areas(u"US"_qs, {}, {u"Illinois"_qs})},
        City{u"Paris"_qs, 33.66, -95.56, {}, texas},
        City{u"Austin"_qs, 30.27, -97.74, {}, texas},
        City{u"Paris"_qs, 48.87, 2.33, {}, france, true},
        City{u"Zürich"_qs, 47.37, 8.54, {u"Zurich"_qs}, CityTable::areas(u"CH"_qs, {}), true},
        City{u"São Paulo"_qs, -23.55, -46.63, {}, CityTable::areas(u"BR"_qs, {}), true},
        City{u"New York"_qs, 40.71, -74.01, {}, CityTable::areas(u"US"_qs, {}, {u"New York"_qs})},
    });
}

} // namespace

TEST(CityTable, findsANameWithItsCountryOrState)
{
    const CityTable table = namesakes();
    struct Case
    {
        const char *query;
        const char *city;
        double latitude;
    };
    // The fixture passes country codes and some full names, so "TX", "IL", "USA" and "Brazil"
    // match only if CityTable supplies these forms itself. "Sao Paulo" has no alternative spelling
    // in the table either, so accents must be folded.
    const Case cases[] = {
        {"Paris", "Paris", 48.87},
        {"paris, france", "Paris", 48.87},
        {"Paris, FR", "Paris", 48.87},
        {"Paris TX", "Paris", 33.66},
        {"Paris, Texas", "Paris", 33.66},
        {"Paris Texas", "Paris", 33.66},
        {"Paris, Texas, USA", "Paris", 33.66},
        {"Paris IL", "Paris", 39.61},
        {"Austin TX", "Austin", 30.27},
        {"Austin, United States", "Austin", 30.27},
        {"New York NY", "New York", 40.71},
        {"New York", "New York", 40.71},
        {"zurich", "Zürich", 47.37},
        {"Sao Paulo, Brazil", "São Paulo", -23.55},
        {"aus", "Austin", 30.27},
        // An area that does not hold the city finds nothing rather than
        // another city of that name.
        {"Paris, Germany", nullptr, 0},
        {"Paris CA", nullptr, 0},
        {"Austin, France", nullptr, 0},
        {"Atlantis", nullptr, 0},
        {".*", nullptr, 0},
        {" , ", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        const auto found = table.find(QString::fromUtf8(c.query));
        // A null city in the case stands for "nothing found": both sides then become a null
        // QString and compare equal.
        ASSERT_EQ(found ? found->name : QString(), QString::fromUtf8(c.city));
        if (found) {
            EXPECT_NEAR(found->latitude, c.latitude, 1e-9);
        }
    }
}

TEST(CityTable, readsTimeZoneCitiesAndFindsTheNearest)
{
    const CityTable table = CityTable::parse(ZoneTab);
    EXPECT_EQ(table.size(), 3);
    EXPECT_EQ(table.find(u"  Paris , France"_qs)->name, u"Paris"_qs);
    EXPECT_EQ(table.find(u"Oslo, NO"_qs)->name, u"Oslo"_qs);
    EXPECT_FALSE(table.find(u"Oslo, Sweden"_qs));
    const auto york = table.find(u"new york, usa"_qs);
    ASSERT_TRUE(york);
    EXPECT_NEAR(york->latitude, 40.7142, 1e-3);
    EXPECT_NEAR(york->longitude, -74.0064, 1e-3);
    EXPECT_EQ(table.nearest(59.9, 10.8)->name, u"Oslo"_qs);
    // Paris is the closest of the three, yet some 49 degrees away, so nearest must have a limit
    // beyond which it returns nothing.
    EXPECT_FALSE(table.nearest(0, 0));
    EXPECT_FALSE(CityTable::load(u"/no/such/file"_qs).find(u"Oslo"_qs));
}
