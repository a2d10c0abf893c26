/*
 * Checks the world clocks face from its saved text to its pixels. A comma-separated list becomes
 * zone ids, the ids become cities with the local zone left out, and the cities become columns with
 * a time, a day and a sky. These steps run as tables of cases, while drawing is checked by
 * rendering into an image and measuring its ink. The moments are fixed dates in named zones, so
 * the machine's own clock and zone don't decide the results.
 */
#include "Faces/Clocks/WorldClocksFace.h"
#include "Core/Look/Theme.h"
#include "Faces/Kit/Environment.h"
#include "Support/DirtyRect.h"
#include "Support/QtPrinters.h"
#include "Support/Render.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The usual local zone here. London is also one of the four default ids, so the defaults seen from
// it leave three cities. On the dates used it is at UTC, which makes the expected times easy to
// work out.
const QTimeZone london("Europe/London");

// Besides building the environment, this sets the default locale of the whole process, so that
// words and times come out in US English on any machine. The setting outlives the call.
Environment environmentAt(const QDateTime &moment, bool current = true)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Environment env;
    env.isCurrentFace = current;
    env.now = moment;
    return env;
}

ClockOptions twentyFourHours()
{
    ClockOptions options;
    options.hours = ClockHours::TwentyFour;
    return options;
}

QStringList names(const QList<WorldClocksFace::City> &cities)
{
    QStringList result;
    for (const auto &city : cities)
        result.append(city.name);
    return result;
}

// The sky badges are the only strongly coloured ink of a face in a grey
// palette: on the row richest in colour, each badge is one run of ink.
int badgesInARow(const QImage &image, const QColor &background)
{
    // Greys fail the saturation limit. The limit on value drops nearly black pixels, where a tiny
    // difference between channels already counts as strong saturation.
    const auto coloured = [](const QColor &c) {
        return c.hsvSaturationF() > 0.3f && c.valueF() > 0.15f;
    };
    // Stays -1 when no row holds a coloured pixel, which is the case for a face without cities.
    int richest = -1;
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
        int count = 0;
        for (int x = 0; x < image.width(); ++x)
            count += coloured(image.pixelColor(x, y));
        // The strict comparison keeps the topmost of equal rows, and with a start of 0 a row
        // without colour is never picked.
        if (count > most) {
            most = count;
            richest = y;
        }
    }
    if (richest < 0)
        return 0;
    int runs = 0;
    bool inside = false;
    for (int x = 0; x < image.width(); ++x) {
        // Compares with the background instead of asking for colour again, so a pale or grey pixel
        // inside a badge doesn't split its run. A row of background, ink, ink, background, ink
        // counts as 2.
        const bool ink = image.pixelColor(x, richest) != background;
        if (ink && !inside)
            ++runs;
        inside = ink;
    }
    return runs;
}

} // namespace

// Pins down how the saved text is read: it is split at commas, and a piece stays if it is exactly
// a known id, in its saved order.
TEST(WorldClocksFace, savedListKeepsOnlyKnownZoneIds)
{
    struct Case
    {
        const char *name;
        QString saved;
        QStringList expected;
    };
    const Case cases[] = {
        {"empty means the four defaults",
         "",
         {"America/New_York", "Europe/London", "Asia/Tokyo", "Australia/Sydney"}},
        {"empty pieces and unknown ids are dropped",
         "Europe/Paris,,Nowhere/Atlantis,Asia/Kolkata",
         {"Europe/Paris", "Asia/Kolkata"}},
        {"pieces are not trimmed", " Europe/Paris,Asia/Tokyo", {"Asia/Tokyo"}},
        {"nothing valid is nothing, not the defaults", "Nowhere/Atlantis", {}},
        {"duplicates stay", "Asia/Tokyo,Asia/Tokyo", {"Asia/Tokyo", "Asia/Tokyo"}},
        {"a relative path is no zone", "../../../../tmp/x,Asia/Tokyo", {"Asia/Tokyo"}},
        {"an absolute path is no zone", "/usr/share/zoneinfo/Europe/Paris", {}},
    };
    for (const Case &c : cases) {
        // Adds the case's name to any failure reported in this turn of the loop; without it the
        // shared line below wouldn't tell which case failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WorldClocksFace::ids(c.saved), c.expected);
    }
}

// Both ways in are tried: the id inside saved text, and the id handed straight to cities. A check
// in ids alone would not pass.
TEST(WorldClocksFace, aZoneFileReachedByAPathIsNeverUsed)
{
    // A real zone file outside the zone folder, reached by a relative id:
    // the system would read it if asked to build a zone from that text.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath("Paris");
    // Without a real zone file the id would be refused merely because nothing is there, and the
    // test would prove nothing.
    if (!QFile::copy("/usr/share/zoneinfo/Europe/Paris", copy))
        GTEST_SKIP() << "no zone files here";
    // A copy at /tmp/x/Paris, for example, becomes ../../../tmp/x/Paris.
    const QString id = QDir("/usr/share/zoneinfo").relativeFilePath(copy);
    // Guards the premise of the test: the id must really climb out of the zone folder.
    ASSERT_TRUE(id.startsWith("../"));
    EXPECT_EQ(WorldClocksFace::ids(id), QStringList());
    EXPECT_TRUE(WorldClocksFace::cities({id}, london).isEmpty());
}

// A city is named by the text after the last slash, with underscores turned into spaces, so a
// middle piece such as Argentina is lost. The others keep the order of the ids.
TEST(WorldClocksFace, citiesLeaveOutTheLocalZoneAndNameTheLastPiece)
{
    struct Case
    {
        const char *name;
        QStringList ids;
        QTimeZone local;
        QStringList expected;
    };
    const Case cases[] = {
        {"defaults seen from London",
         WorldClocksFace::defaultIds(),
         london,
         {"New York", "Tokyo", "Sydney"}},
        {"defaults seen from Paris",
         WorldClocksFace::defaultIds(),
         QTimeZone("Europe/Paris"),
         {"New York", "London", "Tokyo", "Sydney"}},
        {"three pieces and an underscore",
         {"America/Argentina/Buenos_Aires"},
         london,
         {"Buenos Aires"}},
        {"only the local zone", {"Europe/London"}, london, {}},
        {"unknown ids are skipped", {"Nowhere/Atlantis", "Asia/Kolkata"}, london, {"Kolkata"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names(WorldClocksFace::cities(c.ids, c.local)), c.expected);
    }
}

// The offset is a difference of dates, not of hours. 0:30 on 1 March in Kiritimati (UTC+14) is
// 10:30 UTC on 29 February and 23:30 on 28 February in Pago Pago (UTC-11), hence -2, though the
// clocks are 25 hours apart.
TEST(WorldClocksFace, dayOffsetCountsCalendarDays)
{
    struct Case
    {
        const char *name;
        QDateTime moment;
        QByteArray city;
        int expected;
    };
    const QTimeZone losAngeles("America/Los_Angeles");
    const Case cases[] = {
        {"late evening in London, Tokyo is on tomorrow",
         QDateTime(QDate(2024, 3, 1), QTime(23, 30), london),
         "Asia/Tokyo",
         1},
        {"late evening in London, New York is on today",
         QDateTime(QDate(2024, 3, 1), QTime(23, 30), london),
         "America/New_York",
         0},
        {"morning in Los Angeles, Tokyo is on tomorrow",
         QDateTime(QDate(2024, 3, 1), QTime(8, 0), losAngeles),
         "Asia/Tokyo",
         1},
        {"early morning in London, Los Angeles is still on yesterday",
         QDateTime(QDate(2024, 3, 1), QTime(2, 0), london),
         "America/Los_Angeles",
         -1},
        {"across the date line two days apart",
         QDateTime(QDate(2024, 3, 1), QTime(0, 30), QTimeZone("Pacific/Kiritimati")),
         "Pacific/Pago_Pago",
         -2},
        {"the same moment across a month end",
         QDateTime(QDate(2024, 2, 29), QTime(23, 0), london),
         "Asia/Tokyo",
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The local zone is the one the moment was built in, so the date written in the case is
        // the day counted from.
        EXPECT_EQ(WorldClocksFace::dayOffset(c.moment, QTimeZone(c.city), c.moment.timeZone()),
                  c.expected);
    }
}

// The locale belongs to the case because the same offset can be a word in one language and a
// phrase with a number in another, as 2 is here.
TEST(WorldClocksFace, dayNamesAreWordsWhereThereAreWords)
{
    struct Case
    {
        const char *name;
        int days;
        QLocale locale;
        QString expected;
    };
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const Case cases[] = {
        {"today", 0, en, "Today"},
        {"tomorrow", 1, en, "Tomorrow"},
        {"yesterday", -1, en, "Yesterday"},
        {"two days on has no English word", 2, en, "In 2 days"},
        {"two days back", -2, en, "2 days ago"},
        {"German has a word for the day after tomorrow", 2, de, "Übermorgen"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WorldClocksFace::dayName(c.days, c.locale), c.expected);
    }
}

// The numbers can be checked by hand. Five columns of 232.704 and four gaps of 40.32 make 1324.8,
// which is 1440 less 4% at either side. Four columns don't fill that width: theirs is 0.9 × 288 =
// 259.2. With large type the base is 306, or 0.34 × 900, below the 288 × 1.2 = 345.6 that scaling
// alone would give.
TEST(WorldClocksFace, metricsOfTheLayout)
{
    struct Case
    {
        const char *name;
        QSizeF size;
        qreal typeScale;
        int cities;
        WorldClocksFace::Metrics expected;
    };
    const Case cases[] = {
        {"laptop screen, four cities", {1440, 900}, 1, 4, {288, 50.4, 259.2, 99}},
        {"five cities take the narrow gap", {1440, 900}, 1, 5, {288, 40.32, 232.704, 99}},
        {"large type keeps the height cap and the tighter spacing",
         {1440, 900},
         1.2,
         4,
         {306, 50.4, 275.4, 63}},
        {"no city counts as one column", {1440, 900}, 1, 0, {288, 50.4, 259.2, 99}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = WorldClocksFace::metrics(c.size, c.typeScale, c.cities);
        // The fields are compared one by one, so a failure names the one that is off, and with a
        // tolerance because the sizes are products of fractions.
        EXPECT_NEAR(m.base, c.expected.base, 1e-9);
        EXPECT_NEAR(m.gap, c.expected.gap, 1e-9);
        EXPECT_NEAR(m.column, c.expected.column, 1e-9);
        EXPECT_NEAR(m.spacing, c.expected.spacing, 1e-9);
    }
}

TEST(WorldClocksFace, oneColumnPerCityWithItsTimeDayAndSky)
{
    const WorldClocksFace face(QString(), twentyFourHours());
    // 23:30:45 in London on the first of March: the seconds never show.
    const QDateTime moment(QDate(2024, 3, 1), QTime(23, 30, 45), london);
    using Column = WorldClocksFace::Column;
    // London is missing because the moment carries it as the local zone. New York is five hours
    // behind, Tokyo nine ahead, and Sydney eleven, as its summer time still runs in March.
    const QList<Column> expected = {
        {"America/New_York", "New York", "18:30", "Today", Sky::Twilight},
        {"Asia/Tokyo", "Tokyo", "08:30", "Tomorrow", Sky::Day},
        {"Australia/Sydney", "Sydney", "10:30", "Tomorrow", Sky::Day},
    };
    // Called just to set the default locale; the environment it returns is dropped. The day words
    // expected above are English.
    environmentAt(moment);
    EXPECT_EQ(face.columns(moment), expected);
}

TEST(WorldClocksFace, skyBadgeTurnsAtTheHour)
{
    struct Case
    {
        const char *name;
        QTime tokyo;
        Sky expected;
    };
    const Case cases[] = {
        {"a minute before seven is twilight", {6, 59}, Sky::Twilight},
        {"seven is day", {7, 0}, Sky::Day},
        {"eight in the evening is night", {20, 0}, Sky::Night},
    };
    const WorldClocksFace face("Asia/Tokyo");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime there(QDate(2024, 3, 1), c.tokyo, QTimeZone("Asia/Tokyo"));
        // The moment is built in Tokyo's time but handed over in London's, where 7:00 in Tokyo is
        // 22:00 the day before. The sky must therefore follow the city's hour, not the local one.
        const QList<WorldClocksFace::Column> columns = face.columns(there.toTimeZone(london));
        // Stops here on a wrong count, since first() must not be called on an empty list.
        ASSERT_EQ(columns.size(), 1);
        EXPECT_EQ(columns.first().sky, c.expected);
    }
}

TEST(WorldClocksFace, drawsOneBadgePerCityInsideTheFrame)
{
    struct Case
    {
        const char *name;
        QString saved;
        QSize size;
        qreal typeScale;
        int badges;
    };
    const Case cases[] = {
        {"defaults seen from London", "", {1440, 900}, 1, 3},
        {"two cities, large type", "Europe/Paris,Asia/Kolkata", {1920, 1080}, 1.2, 2},
        {"six cities on a small screen",
         "Europe/Paris,Asia/Kolkata,Asia/Tokyo,America/Chicago,"
         "America/Argentina/Buenos_Aires,Australia/Sydney",
         {800, 450},
         1,
         6},
        {"a tall narrow widget", "", {240, 420}, 1.2, 3},
        {"only the local zone shows the header alone", "Europe/London", {1280, 720}, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WorldClocksFace face(c.saved);
        const Environment env = environmentAt(QDateTime(QDate(2024, 3, 1), QTime(12, 15), london));
        const QImage image = render(c.size, face, env);
        // The count expected is that of the cities left after the local zone is taken out: four
        // defaults give 3 badges.
        EXPECT_EQ(badgesInARow(image, env.theme.background.toColor()), c.badges);
        const QRect ink = inkBounds(image, env.theme.background.toColor());
        // Even a face without cities draws its header, so there must be some ink before its place
        // can be judged.
        ASSERT_FALSE(ink.isEmpty());
        // The side margin of 4% in whole pixels, plus one: a width of 1440 gives int(57.6) + 1 =
        // 58. Above and below, a single free pixel is enough.
        const int inset = int(0.04 * c.size.width()) + 1;
        EXPECT_TRUE(QRect(QPoint(), c.size).adjusted(inset, 1, -inset, -1).contains(ink))
            << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    }
}

TEST(WorldClocksFace, nightPaletteDimsTheBadges)
{
    const WorldClocksFace face;
    Environment env = environmentAt(QDateTime(QDate(2024, 3, 1), QTime(12, 15), london));
    env.theme = Theme::night();
    // Brings the pixels to 32 bits without premultiplied alpha, so a scan line can be read as an
    // array of QRgb below.
    const QImage image = render({1440, 900}, face, env).convertToFormat(QImage::Format_ARGB32);
    // Proves that something was drawn in the night colours; an all-black image would pass the
    // limits below.
    EXPECT_TRUE(containsColor(image, env.theme.primary.toColor()));
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Green and blue may reach half of red, plus 2 for rounding: a red of 100 allows 52.
            // The assertion stops at the first bad pixel instead of reporting up to 1,296,000 of
            // them.
            ASSERT_LE(qGreen(line[x]), qRed(line[x]) / 2 + 2) << x << "," << y;
            ASSERT_LE(qBlue(line[x]), qRed(line[x]) / 2 + 2) << x << "," << y;
        }
    }
}

// The face shows no seconds, so asking for them must not make it redraw more often, whether or not
// it is the current face.
TEST(WorldClocksFace, redrawsAtEachMinuteWhateverTheSettings)
{
    ClockOptions seconds;
    seconds.seconds = true;
    const WorldClocksFace face(QString(), seconds);
    const QDateTime moment(QDate(2024, 3, 1), QTime(9, 0), london);
    EXPECT_EQ(face.nextRedraw(environmentAt(moment, true)), Redraw::NextMinute);
    EXPECT_EQ(face.nextRedraw(environmentAt(moment, false)), Redraw::NextMinute);
}

TEST(WorldClocksFace, aMinuteRepaintsOnlyWhatTurnsAndMatchesAWholeRepaint)
{
    struct Case
    {
        const char *name;
        QTime time; // in London
        ClockOptions options;
        // The limit on how much of the frame the minute may repaint; 1.01 lets even a whole
        // repaint pass.
        double share;
    };
    const Case cases[] = {
        {"the times alone", QTime(10, 15, 20), twentyFourHours(), 0.4},
        {"the hour turns the skies", QTime(6, 59, 40), twentyFourHours(), 0.5},
        // Midnight in Tokyo turns its day; 12:59 to 1:00 narrows every time.
        {"a city's day turns", QTime(14, 59, 0), twentyFourHours(), 0.5},
        {"twelve-hour times narrow", QTime(12, 59, 30), ClockOptions{}, 1.01},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WorldClocksFace face({}, c.options);
        Environment env = environmentAt(QDateTime(QDate(2024, 3, 1), c.time, london));
        env.theme = Theme::light();
        // Steps to the start of the next minute: 10:15:20 gets 40 seconds and becomes 10:16:00,
        // while 14:59:00 gets the full 60 and becomes 15:00:00, midnight in Tokyo.
        const QDateTime next = env.now->addSecs(60 - c.time.second());
        expectPartRepaintMatchesWhole(face, env, next, QSize(1600, 900), c.share);
    }
}
