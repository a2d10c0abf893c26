/*
 * Searches for world cities, turns ids into time zones and decides whether an id names a file
 * inside a zone folder. The search cases run over a fixed list of ids, so their order does not
 * depend on the machine. The zone lookups use the system's own zone data, and the folder check
 * runs on a small tree of files and links built in temporary folders.
 */
#include "Core/Clocks/WorldCities.h"
#include "Support/QtPrinters.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(WorldCities, searchOverGivenIds)
{
    // The order of this list matters, because matches of equal rank must come back in it.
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
    // Queries are trimmed and ignore case. For "s", Sydney comes first because the city itself
    // starts with it, though it is fifth in the list; Buenos_Aires and Newry_Test only contain the
    // letter and follow in list order.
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
    // No ids are passed here, so the search runs over its default list.
    EXPECT_TRUE(WorldCities::search("new york", {}, 5).contains("America/New_York"));
    struct Case
    {
        const char *id;
        bool kept;
    };
    // The spelling counts as well as the target: "Europe/../Europe/Berlin" would lead to a real
    // zone file and is still refused, as are doubled or trailing slashes. A bare folder and a file
    // that holds no zone are refused too.
    const Case cases[] = {
        {"Europe/Berlin", true},
        // Zone files Qt builds but leaves out of its available list.
        {"Etc/UTC", true},
        {"Etc/GMT+12", true},
        {"Europe/Kiev", true},
        {"Asia/Calcutta", true},
        {"US/Eastern", true},
        {"../../tmp/x", false},
        {"../../../etc/localtime", false},
        {"Europe/../Europe/Berlin", false},
        {"/usr/share/zoneinfo/Europe/Berlin", false},
        {"Europe//Berlin", false},
        {"Europe/Berlin/", false},
        {"Europe", false},
        {"zone.tab", false},
        {"", false},
        {"Nowhere/City", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const std::optional<QTimeZone> zone = WorldCities::zone(QString::fromLatin1(c.id));
        EXPECT_EQ(zone.has_value(), c.kept);
        // An alias must keep the id it was asked for rather than take the name of the zone it
        // stands for. The check keeps an empty optional from being dereferenced.
        if (zone) {
            EXPECT_EQ(zone->id(), c.id);
        }
    }
    // Signs in the Etc names run the other way round: GMT+12 lies twelve hours behind UTC, or
    // -43200 seconds.
    EXPECT_EQ(WorldCities::zone("Etc/GMT+12")->offsetFromUtc(QDateTime::currentDateTimeUtc()),
              -12 * 3600);
    EXPECT_EQ(WorldCities::cityName("America/Argentina/Buenos_Aires"), "Buenos Aires");
}

TEST(WorldCities, zoneFilesStayInsideTheFolder)
{
    QTemporaryDir outside;
    QTemporaryDir root;
    ASSERT_TRUE(outside.isValid() && root.isValid());
    // Writes only "TZif", the four bytes that open a zone file. Comparing with 4 also catches a
    // short write.
    const auto write = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("TZif") == 4;
    };
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath("Area/Deep") && dir.mkpath("Folder"));
    ASSERT_TRUE(write(dir.filePath("Area/City")) && write(outside.filePath("secret")));
    ASSERT_TRUE(QFile::link(dir.filePath("Area/City"), dir.filePath("Area/Alias")));
    // A relative target counts from the folder that holds the link, so this one leads from Folder
    // to Area/City in the same root.
    ASSERT_TRUE(QFile::link("../Area/City", dir.filePath("Folder/Relative")));
    ASSERT_TRUE(QFile::link(outside.filePath("secret"), dir.filePath("Area/Escape")));
    // From Area, two steps up reach the folder that holds both temporary directories, and from
    // there the path goes down into the outside one.
    ASSERT_TRUE(QFile::link("../../" + QFileInfo(outside.path()).fileName() + "/secret",
                            dir.filePath("Area/Climb")));
    // Makes Area/Loop/Relative cross two links, one to a folder and one to a file, and still end
    // at Area/City within the root.
    ASSERT_TRUE(QFile::link(dir.filePath("Folder"), dir.filePath("Area/Loop")));

    struct Case
    {
        const char *id;
        bool kept;
    };
    // A link is judged by where it ends, so Alias is kept and Escape is not. The id itself must be
    // plain as well: "Area/./City" is refused although it leads to a kept file.
    const Case cases[] = {
        {"Area/City", true},
        {"Area/Alias", true},
        {"Folder/Relative", true},
        {"Area/Loop/Relative", true},
        {"Area/Escape", false},
        {"Area/Climb", false},
        {"Area/Deep", false},
        {"Area", false},
        {"Area/Missing", false},
        {"Area/./City", false},
        {"Area/../Area/City", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(WorldCities::isZoneFile(QString::fromLatin1(c.id), root.path()), c.kept);
    }
}
