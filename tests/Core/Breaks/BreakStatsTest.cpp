/*
 * Builds break statistics by hand, from JSON or through calls that add breaks and screen time, and
 * checks what comes out. Stored bytes go through read, which works on a Defaults, or straight
 * through decode. Days are kept oldest first and limited to sixty; one that falls out leaves a
 * single number in earlierMargins, and streak goes on counting there once the days run out. Most
 * checks compare whole values, so a field that changes unexpectedly fails the test too.
 */
#include "Core/Breaks/BreakStats.h"
#include "Core/Breaks/BreakSettings.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// The moment is in local time. Noon as the default keeps it far from midnight, so only tests that
// pass an hour touch the day boundary.
static QDateTime on(const char *day, int hour = 12)
{
    return QDateTime(QDate::fromString(QString::fromLatin1(day), Qt::ISODate), QTime(hour, 0));
}

// BreakDay is filled in the order key, screen time, taken, skipped, longest stretch. The longest
// stays 0 here, so a test that needs one sets it afterwards.
static BreakDay day(const char *key, int taken, int skipped, double screen = 0)
{
    return BreakDay{QString::fromLatin1(key), screen, taken, skipped, 0};
}

TEST(BreakStats, readsLenientlyAndKeepsUnreadableBytesAside)
{
    struct Case
    {
        const char *name;
        QByteArray json;
        QStringList days;
        // The number of margin entries that survive reading, not their sum.
        int margins;
        bool keptAside;
    };
    // The first case lists 2 March before 1 March and expects them swapped, so reading sorts by
    // day. A bad entry costs only itself: of the two bad margins "x" goes and -2 stays, which
    // leaves 1.
    const Case cases[] = {
        {"good",
         R"({"days":[{"day":"2025-03-02","screen":60,"taken":1,"skipped":0,"longest":60},
                     {"day":"2025-03-01","screen":5,"taken":0,"skipped":0,"longest":5}],
             "earlierMargins":{"2024-12-01":3}})",
         {"2025-03-01", "2025-03-02"},
         1,
         false},
        {"no margins",
         R"({"days":[{"day":"2025-03-02","screen":60,"taken":1,"skipped":0,"longest":60}]})",
         {"2025-03-02"},
         0,
         false},
        {"one day without longest is dropped",
         R"({"days":[{"day":"2025-03-02","screen":60,"taken":1,"skipped":0},
                     {"day":"2025-03-03","screen":60,"taken":1,"skipped":0,"longest":9}]})",
         {"2025-03-03"},
         0,
         true},
        {"a fractional count is dropped",
         R"({"days":[{"day":"2025-03-02","screen":60,"taken":3.5,"skipped":0,"longest":1}]})",
         {},
         0,
         true},
        {"bad margins",
         R"({"days":[{"day":"2025-03-02","screen":60,"taken":1,"skipped":0,"longest":6}],
             "earlierMargins":{"2024-01-01":"x","2024-01-02":-2}})",
         {"2025-03-02"},
         1,
         true},
        {"not JSON", "{{{", {}, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that bytes set aside by one are not found by the next.
        QTemporaryDir dir;
        Defaults defaults(dir.path());
        registerAll(defaults);
        defaults.setData(BreakSettings::Stats, c.json);
        const BreakStats stats = BreakStats::read(defaults);
        QStringList keys;
        for (const BreakDay &d : stats.days)
            keys.append(d.day);
        EXPECT_EQ(keys, c.days);
        EXPECT_EQ(stats.earlierMargins.size(), c.margins);
        EXPECT_EQ(defaults.storedData(BreakSettings::StatsUnreadable).has_value(), c.keptAside);
        if (c.keptAside) {
            // The whole original is kept, including the entries that could be read.
            EXPECT_EQ(*defaults.storedData(BreakSettings::StatsUnreadable), c.json);
        }
    }
}

TEST(BreakStats, roundTripAndDuplicates)
{
    BreakStats stats;
    stats.days = {day("2025-03-01", 2, 1, 600), day("2025-03-02", 1, 0, 90)};
    // A fraction must survive here, although the counts of breaks have to be whole numbers.
    stats.days[1].longest = 45.5;
    stats.earlierMargins = {{"2024-12-01", -3}};
    EXPECT_EQ(BreakStats::decode(stats.encode()).stats, stats);

    // The later of two entries for one day wins, whole.
    const QByteArray twice
        = R"({"days":[{"day":"2025-03-02","screen":1,"taken":1,"skipped":0,"longest":1},
                      {"day":"2025-03-02","screen":2,"taken":5,"skipped":0,"longest":2}]})";
    const BreakStats::Decoded decoded = BreakStats::decode(twice);
    ASSERT_EQ(decoded.stats.days.size(), 1);
    EXPECT_EQ(decoded.stats.days[0].taken, 5);
    // Replacing an earlier entry for the same day does not count as loss.
    EXPECT_FALSE(decoded.lossy);
}

TEST(BreakStats, sixtyFirstDayLeavesItsMargin)
{
    BreakStats stats;
    QDate date(2025, 1, 1);
    // Sixty days from 1 January fill the list exactly. Only the first has breaks, so only that one
    // can leave a margin.
    for (int i = 0; i < 60; ++i)
        stats.days.append(
            BreakDay{BreakStats::key(date.addDays(i)), 0, i == 0 ? 1 : 0, i == 0 ? 1 : 0, 0});
    stats.record(true, QDateTime(date.addDays(60), QTime(9, 0)));
    EXPECT_EQ(stats.days.size(), 60);
    EXPECT_EQ(stats.days.first().day, "2025-01-02");
    // The margin is not simply taken minus skipped: one of each gives -2, as if a skip weighed as
    // much as three taken breaks (1 - 3). That fits the streak test, where 3 taken and 1 skipped
    // still keep a day.
    EXPECT_EQ(stats.earlierMargins, (QMap<QString, int>{{"2025-01-01", -2}}));

    // A dropped day without breaks leaves no trace.
    stats.addScreenTime(5, 5, QDateTime(date.addDays(61), QTime(9, 0)));
    EXPECT_EQ(stats.earlierMargins.size(), 1);
}

TEST(BreakStats, recordAndScreenTimeOnTheDayBoundary)
{
    BreakStats stats;
    // The first number is added to the day's screen time, the second is the length of the current
    // stretch, of which the day keeps the longest: 5 + 5 gives 10, and 300 then 305 gives 305.
    stats.addScreenTime(5, 300, on("2025-03-07", 23));
    stats.addScreenTime(5, 305, QDateTime(QDate(2025, 3, 7), QTime(23, 59, 59)));
    // Midnight opens a new day but does not cut the stretch, so 8 March has a longest of 310 with
    // only 5 of screen time.
    stats.addScreenTime(5, 310, QDateTime(QDate(2025, 3, 8), QTime(0, 0, 1)));
    stats.record(false, on("2025-03-08", 0));
    ASSERT_EQ(stats.days.size(), 2);
    EXPECT_EQ(stats.days[0], (BreakDay{"2025-03-07", 10, 0, 0, 305}));
    EXPECT_EQ(stats.days[1], (BreakDay{"2025-03-08", 5, 0, 1, 310}));
    EXPECT_EQ(stats.day(on("2025-03-09")), (BreakDay{"2025-03-09"}));
}

TEST(BreakStats, streak)
{
    struct Case
    {
        const char *name;
        QList<BreakDay> days;
        QMap<QString, int> margins;
        int expected;
    };
    // Today is 7 March in each case. A day still negative today is neither counted nor ends the
    // streak, while a negative earlier day does end it. In the last case both days count, then 4
    // January (5) and 3 January (0) do, and -2 stops it: 2 + 2 = 4. A margin of 0 is therefore a
    // kept day.
    const Case cases[] = {
        {"today open, yesterday kept", {day("2025-03-06", 3, 1), day("2025-03-07", 1, 1)}, {}, 1},
        {"a failed yesterday ends it", {day("2025-03-05", 3, 0), day("2025-03-06", 0, 2)}, {}, 0},
        {"a day without breaks is passed over",
         {day("2025-03-05", 3, 0), day("2025-03-06", 0, 0, 900)},
         {},
         1},
        {"a day after today is ignored", {day("2025-03-07", 1, 0), day("2025-03-09", 0, 5)}, {}, 1},
        {"margins continue after the newest negative",
         {day("2025-03-06", 1, 0), day("2025-03-07", 2, 0)},
         {{"2025-01-01", 3}, {"2025-01-02", -2}, {"2025-01-03", 0}, {"2025-01-04", 5}},
         4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BreakStats stats;
        stats.days = c.days;
        stats.earlierMargins = c.margins;
        EXPECT_EQ(stats.streak(on("2025-03-07")), c.expected);
    }
}

TEST(BreakStats, balanceAndTexts)
{
    EXPECT_EQ((BreakDay{"d", 600, 3, 1, 1500}).balance(1200), 90);
    // Without a single break, and with a stretch six times the given 1200, the balance is still 40
    // and not 0.
    EXPECT_EQ((BreakDay{"d", 600, 0, 0, 7200}).balance(1200), 40);
    // No value at all, rather than 0, when there is too little screen time to judge or the
    // interval is 0.
    EXPECT_EQ((BreakDay{"d", 59, 3, 0, 10}).balance(1200), std::nullopt);
    EXPECT_EQ((BreakDay{"d", 600, 3, 0, 10}).balance(0), std::nullopt);

    // Seconds are cut off, not rounded, so 3599 stays at 59m. From one hour on the minutes take
    // two digits: 3900 is 3600 + 300, hence 1h 05m. A negative time reads as zero.
    const std::pair<double, const char *> texts[] = {{59.9, "0m"},
                                                     {3599, "59m"},
                                                     {3600, "1h 00m"},
                                                     {3900, "1h 05m"},
                                                     {-5, "0m"},
                                                     {45000, "12h 30m"}};
    for (const auto &[seconds, text] : texts)
        EXPECT_EQ(screenTimeText(seconds), text) << seconds;

    BreakStats stats;
    // Even empty statistics give seven dated entries, oldest first and ending today: 7 March back
    // to 1 March.
    const QList<BreakStats::Dated> week = stats.week(on("2025-03-07"));
    ASSERT_EQ(week.size(), 7);
    EXPECT_EQ(week.first().day.day, "2025-03-01");
    EXPECT_EQ(week.last().day.day, "2025-03-07");
}
