/*
 * Checks the word clock, the world map and the solar face, along with the sun and moon
 * calculations beneath them. The calculations are first compared with known values; the faces are
 * then rendered and sampled at points taken from their own layout or geometry, so the tests follow
 * the drawing when sizes change. Colours are compared with tolerances, as pictures are scaled and
 * edges blended. The default locale is shared state that decides the wording of times and dates,
 * so the tests set it themselves.
 */
#include "Core/Look/Theme.h"
#include "Core/Sky/MoonPhase.h"
#include "Core/Sky/SolarPosition.h"
#include "Core/Sky/WorldMap.h"
#include "Faces/Clocks/SkyImages.h"
#include "Faces/Clocks/SolarClockFace.h"
#include "Faces/Clocks/WordClockFace.h"
#include "Faces/Clocks/WorldMapFace.h"
#include "Faces/Kit/Environment.h"
#include "Support/Render.h"

#include <QLocale>
#include <QPainterPath>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

// The word clock, the world map and the solar horizon: looks that turn
// once a minute and draw what the time means rather than its digits.

namespace {

// Takes the moment with its zone, because these faces show local time and the sun's position from
// the same value.
Environment at(const QDateTime &moment)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Environment env;
    env.now = moment;
    return env;
}

QDateTime utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

// Pixels of a cell that are nearly the full colour.
int strongPixels(const QImage &image, const QRectF &rect, const QColor &colour)
{
    int count = 0;
    // Clipped to the image so that no pixel is read outside it; a cell wholly outside gives an
    // empty area and a count of 0.
    const QRect area = rect.toAlignedRect().intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (qAbs(p.red() - colour.red()) < 24 && qAbs(p.green() - colour.green()) < 24
                && qAbs(p.blue() - colour.blue()) < 24)
                ++count;
        }
    }
    return count;
}

} // namespace

// Minutes are rounded down to a step of five for the words, and the dots show the rest: 12:34
// reads half past with four dots. From 35 on the words count towards the next hour, so 12:35 is
// twenty-five to one, with the hour wrapping from 12 to 1. The prefixes m and h keep minute words
// apart from hour words.
TEST(WordClockFace, lightsTheWordsOfTheTimeAndTheMinuteDots)
{
    struct Case
    {
        const char *name;
        QTime time;
        QStringList lit;
        int dots;
    };
    const Case cases[] = {
        {"ten past three", {15, 10}, {"it", "is", "m10", "minutes", "past", "h3"}, 0},
        {"on the hour, two minutes in", {9, 2}, {"it", "is", "h9", "oclock"}, 2},
        {"four dots before the step", {12, 34}, {"it", "is", "half", "past", "h12"}, 4},
        {"twenty-five to the next hour",
         {12, 35},
         {"it", "is", "m20", "m5", "minutes", "to", "h1"},
         0},
    };
    const WordClockFace face;
    const QRectF bounds(0, 0, 1600, 1000);
    const WordClockFace::Layout shape = face.layout(bounds, 1.0);
    EXPECT_NEAR(shape.unit, 54, 1e-9);
    EXPECT_NEAR(WordClockFace::unit({800, 1000}, 1.0), 40, 1e-9);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Environment env = at(QDateTime(QDate(2024, 3, 4), c.time, QTimeZone("Europe/London")));
        const QSet<QString> lit = face.litWords(env);
        EXPECT_EQ(lit, QSet<QString>(c.lit.begin(), c.lit.end()));
        EXPECT_EQ(WordClockFace::dotsOn(env), c.dots);
        // What is lit on screen is what the set says.
        const QImage image = render(bounds.size().toSize(), face, env);
        const QColor primary = env.theme.primary.toColor();
        for (const auto &row : shape.rows) {
            for (const WordClockFace::Cell &cell : row) {
                SCOPED_TRACE(qPrintable(cell.id));
                // Checked for unlit cells as well, so a word lit by mistake fails too. The
                // threshold of 20 pixels lets a few stray matches pass.
                EXPECT_EQ(strongPixels(image, cell.rect, primary) > 20, lit.contains(cell.id));
            }
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(image.pixelColor(shape.dots[i].center().toPoint()).lightness() > 150, i < c.dots)
                << "dot " << i;
    }
}

// The sun moves 15 degrees of longitude an hour, from 180 at midnight through 90 at six to 0 at
// noon, UTC. Its latitude is −23.44 × cos(2π × (day of year + 10) / 365), so June 21, day 172,
// uses 182. It changes by whole days: both times on January 1 share one latitude.
TEST(WorldMap, landAndSunFollowTheirTables)
{
    const auto &land = WorldMap::land();
    ASSERT_EQ(land.size(), 40);
    EXPECT_EQ(land[36], land[37]);
    EXPECT_EQ(land[39], QList<bool>(96, false));
    // Row 4 starts with the digit 8: only its first column is land.
    EXPECT_TRUE(land[4][0]);
    EXPECT_FALSE(land[4][1]);

    struct Case
    {
        const char *name;
        QDateTime moment;
        double latitude;
        double longitude;
    };
    const Case cases[] = {
        {"midsummer noon", utc(2023, 6, 21, 12, 0), -23.44 * std::cos(2 * M_PI * 182 / 365), 0},
        {"midwinter", utc(2023, 12, 21, 6, 0), -23.44, 90},
        {"new year, midnight", utc(2024, 1, 1, 0, 0), -23.021024201545934, 180},
        {"the minute before midnight", utc(2024, 1, 1, 23, 59), -23.021024201545934, -179.75},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WorldMap::Point sun = WorldMap::subsolar(c.moment);
        EXPECT_NEAR(sun.latitude, c.latitude, 1e-3);
        EXPECT_NEAR(sun.longitude, c.longitude, 1e-9);
    }
    // At midwinter the northernmost row is night at every hour.
    for (int hour = 0; hour < 24; ++hour) {
        // With the sun over 23.44 south, its noon height at latitude L is 66.56 − L degrees, so
        // any row north of 66.56 stays dark all day.
        const WorldMap::Point sun = WorldMap::subsolar(utc(2023, 12, 21, hour, 0));
        for (int j = 0; j < 96; ++j)
            EXPECT_FALSE(
                WorldMap::isDay({WorldMap::rowLatitude(0), WorldMap::columnLongitude(j)}, sun));
    }
    EXPECT_FALSE(WorldMap::isDay({0, 90}, {0, 0})) << "exactly on the terminator is night";
}

TEST(WorldMapFace, placesTheGridTheMarkerAndTheCity)
{
    // Cells are square and take the smaller fit: 1920 / 96 = 20 against 600 / 40 = 15. The map is
    // then 1440 wide, and half of the 480 left over gives the origin of 240.
    const WorldMapFace::Grid wide = WorldMapFace::grid(QRectF(0, 0, 1920, 600));
    EXPECT_NEAR(wide.cell, 15, 1e-9);
    EXPECT_NEAR(wide.origin.x(), 240, 1e-9);
    const WorldMapFace::Grid unit = WorldMapFace::grid(QRectF(0, 0, 96, 40));
    const QPointF marker = WorldMapFace::marker(unit, WorldMap::subsolar(utc(2023, 6, 21, 12, 0)));
    EXPECT_NEAR(marker.x(), 48, 1e-9);
    EXPECT_NEAR(marker.y(), 16.8, 0.05);

    struct Case
    {
        const char *id;
        const char *city;
    };
    const Case cases[] = {
        {"America/Argentina/Buenos_Aires", "Buenos Aires"},
        {"UTC", "UTC"},
        {"Europe/London", "London"},
    };
    // The city is the last part of the zone id with underscores turned into spaces; an id without
    // a slash is kept whole.
    for (const Case &c : cases)
        EXPECT_EQ(WorldMapFace::city(c.id), c.city);

    // The terminator on screen: at noon UTC London's land is lit and the
    // Pacific islands' dark.
    ClockOptions options;
    options.hours = ClockHours::Twelve;
    const WorldMapFace face(options);
    const Environment env = at(utc(2023, 6, 21, 12, 0).toTimeZone(QTimeZone("Europe/London")));
    EXPECT_EQ(face.time(env), "1:00");
    // A reader hears the shortened time, then the city: hours and minutes
    // also in the C locale, whose short form has seconds.
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedKingdom)}) {
        QLocale::setDefault(locale);
        // The spoken time follows the locale, not the face's 12-hour option, so "1:00" on screen
        // is read as "13:00".
        EXPECT_EQ(face.accessibleName(env), u"13:00, London"_qs) << locale.name().toStdString();
    }
    // Ends the changes of the loop above, so that later code does not inherit the British locale.
    QLocale::setDefault(QLocale::system());
    const QRectF bounds(0, 0, 1920, 1080);
    const QImage image = render(bounds.size().toSize(), face, env);
    const WorldMapFace::Layout shape = face.layout(bounds, 1.0, face.time(env), "London");
    const WorldMapFace::Grid g = WorldMapFace::grid(shape.map);
    // Samples the centre of a cell, hence the half added to row and column. A column spans 360 /
    // 96 = 3.75 degrees, so column 48 starts at longitude 0, where the sun stands, and column 92
    // lies about 167 degrees east.
    const auto dot = [&](int row, int column) {
        return image.pixelColor(
            (g.origin + QPointF((column + 0.5) * g.cell, (row + 0.5) * g.cell)).toPoint());
    };
    const QColor day = dot(9, 48);    // western Europe
    const QColor night = dot(27, 92); // the south-west Pacific
    EXPECT_GT(day.lightness(), 180);
    EXPECT_LT(night.lightness(), 90);
    EXPECT_GT(night.lightness(), 10) << "night land is still drawn";
}

TEST(MoonPhase, ageAndLitHalfOnKnownDates)
{
    const QDateTime newMoon = QDateTime::fromSecsSinceEpoch(947182440, QTimeZone::utc());
    EXPECT_NEAR(MoonPhase::at(newMoon).age, 0, 1e-9);
    // A moment before the reference new moon must wrap to the end of the cycle and not give an age
    // of −1.
    EXPECT_NEAR(MoonPhase::at(newMoon.addDays(-1)).age, MoonPhase::SynodicMonth - 1, 1e-6);
    // A full moon: 18 September 2024, 02:34 UTC.
    EXPECT_NEAR(MoonPhase::at(utc(2024, 9, 18, 2, 34)).age, MoonPhase::SynodicMonth / 2, 0.6);

    struct Case
    {
        const char *name;
        double age;
        bool rightLit;
        bool leftLit;
    };
    // The ages are quarters of the mean month of about 29.53 days. The two sample points lie
    // either side of the centre, where the edge of the shadow runs at both quarters.
    const Case cases[] = {
        {"new moon: nothing lit", 0, false, false},
        {"first quarter: the right half", 7.3826, true, false},
        {"full: everything", 14.765, true, true},
        {"last quarter: the left half", 22.148, false, true},
    };
    const QRectF frame(0, 0, 100, 100);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QPainterPath lit = MoonPhase{c.age}.litShape(frame);
        EXPECT_EQ(lit.contains(QPointF(80, 50)), c.rightLit);
        EXPECT_EQ(lit.contains(QPointF(20, 50)), c.leftLit);
    }
}

// The arc rises from 0.14 to 0.86 of the width. The earth's circle is 2080 across and centred at
// 1780, so its top is 1780 − 1040 = 740, level with the ends of the arc.
TEST(SolarClockFace, arcCaptionAndMoonFollowTheSunAndThePlace)
{
    struct Arc
    {
        double progress;
        QPointF centre;
    };
    const QSizeF size(1600, 1000);
    const Arc arcs[] = {{0, {0.14 * 1600, 740}}, {0.5, {800, 132}}, {1, {0.86 * 1600, 740}}};
    for (const Arc &a : arcs) {
        const SolarClockFace::Geometry g = SolarClockFace::geometry(size, a.progress);
        EXPECT_NEAR(g.body.x(), a.centre.x(), 1e-6);
        EXPECT_NEAR(g.body.y(), a.centre.y(), 1e-6);
    }
    const SolarClockFace::Geometry g = SolarClockFace::geometry(size, 0.5);
    EXPECT_NEAR(g.disc, 120, 1e-9);
    EXPECT_NEAR(g.earth, 2080, 1e-9);
    EXPECT_EQ(g.earthCentre, QPointF(800, 1780));

    struct Case
    {
        const char *name;
        QString place;
        double latitude;
        bool turned;
        bool namesNext;
    };
    const Case cases[] = {
        {"no place: the date alone", "", -33, false, false},
        {"Sydney: the moon turned over", "Sydney", -33.87, true, true},
        {"London", "London", 51.5, false, true},
    };
    const QDateTime noon(QDate(2024, 3, 5), QTime(12, 0), QTimeZone("Europe/London"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SolarClockFace face;
        // Longitude 0 is passed for both cities, so noon in London comes near the middle of the
        // solar day and sunset is the next event. Without a place the southern latitude must be
        // ignored, and the moon stays upright.
        face.setPlace(c.place, c.latitude, 0);
        EXPECT_EQ(face.moonTurned(), c.turned);
        const QString caption = face.caption(noon);
        EXPECT_TRUE(caption.startsWith("Tuesday, March 5"));
        EXPECT_EQ(caption.contains(" · Sunset "), c.namesNext) << qPrintable(caption);
    }
}

TEST(SolarClockFace, drawsTheShippedPicturesInsideTheirDiscs)
{
    const QImage *sun = SkyImages::sun();
    const QImage *moon = SkyImages::moon();
    // Has to come before the lambdas dereference the pointers.
    ASSERT_TRUE(sun && moon && SkyImages::earth()) << "the pictures ship with the application";
    const QSize size(1600, 1000);
    const SolarClockFace::Geometry g = SolarClockFace::geometry(size, 0.5);
    const auto near = [](const QColor &a, const QColor &b, int tolerance) {
        return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
               && qAbs(a.blue() - b.blue()) <= tolerance;
    };
    const auto centreOf = [](const QImage *image) {
        return image->pixelColor(image->width() / 2, image->height() / 2);
    };
    struct Case
    {
        const char *name;
        QDateTime moment;
        const QImage *body;
    };
    // No place: the sun is at the top of its arc at noon, the moon (nearly
    // full that night) at midnight.
    const Case cases[] = {{"noon: the sun", utc(2024, 3, 25, 12, 0), sun},
                          {"midnight: the moon", utc(2024, 3, 25, 0, 0), moon}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Environment env = at(c.moment);
        const QColor ground(128, 128, 128);
        env.theme.background = {0.5, 0.5, 0.5};
        SolarClockFace face;
        const QImage image = render(size, face, env);
        EXPECT_TRUE(near(image.pixelColor(g.body.toPoint()), centreOf(c.body), 16));
        if (c.body == sun) {
            // The sun's square corner shows its glow, not the picture's black.
            const QPoint edge = (g.body + QPointF(0.45, 0.45) * g.disc).toPoint();
            // The sample lies 54 pixels right and below the centre of a disc 120 wide. That is
            // inside its square but about 76 pixels from the centre, beyond the radius of 60.
            EXPECT_GT(qGray(image.pixel(edge)), 100) << qPrintable(image.pixelColor(edge).name());
        }
        // Outside the earth's circle but inside its square: the background,
        // not the picture's black corner.
        const QPoint corner(qRound(0.02 * size.width()), qRound(g.horizon + 0.03 * size.height()));
        // With the horizon at 740 this is the point (32, 770). The earth's edge at that column is
        // only reached at about 1079, below the image, so nothing of the earth may show here.
        EXPECT_TRUE(near(image.pixelColor(corner), ground, 24))
            << qPrintable(image.pixelColor(corner).name());
        // The earth shows land and sea, not one flat colour.
        int darkest = 255, lightest = 0;
        // Sixty pixels below the horizon the earth spans roughly 452 to 1148, so the samples from
        // 480 to 1116 stay on it and the background cannot add to the contrast.
        for (int x = 480; x < 1120; x += 4) {
            const int level = qGray(image.pixel(x, qRound(g.horizon + 60)));
            darkest = qMin(darkest, level);
            lightest = qMax(lightest, level);
        }
        EXPECT_GT(lightest - darkest, 15);
    }
}
