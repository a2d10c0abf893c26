/*
 * Checks the three analogue dials, first by their numbers and then by their pixels. Static
 * functions give the dial size, the distance to the edge and the colours without a face being
 * made. The hand test then renders whole faces and reads one pixel where a hand should be, using
 * those same size functions to find it. The redraw test needs no rendering, just a face and an
 * environment. Plain theme colours keep the pixel comparisons exact.
 */
#include "Core/Look/Theme.h"
#include "Faces/Clocks/BraunClockFace.h"
#include "Faces/Clocks/EdgeClockFace.h"
#include "Faces/Clocks/NumeralsClockFace.h"
#include "Faces/Kit/Environment.h"
#include "Support/Render.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Leaves the current flag at its default; the redraw test sets it afterwards.
Environment at(const QTime &time, const Theme &theme = Theme::dark())
{
    Environment env;
    env.theme = theme;
    env.now = QDateTime(QDate(2024, 3, 4), time, QTimeZone("Europe/London"));
    return env;
}

// Full-strength colours turn into exact 8-bit values, and red is not used by the other theme
// colours, so a red pixel can be told from them. Night changes the flag and nothing else.
Theme plainTheme(bool night)
{
    Theme theme = Theme::dark();
    theme.background = {0, 0, 0};
    theme.primary = {1, 1, 1};
    theme.secondary = {0.5, 0.5, 0.5};
    theme.accent = {1, 0, 0};
    theme.isNight = night;
    return theme;
}

} // namespace

// Braun takes 0.8 of the shorter side times the type scale: 1.2 would give 0.96 and is capped at
// 0.88, so 704 of 800. Numerals starts from 0.86 and stops at 0.9. For the edge, the side met
// first counts: at 30 degrees in 1600 by 900 the top is about 520 away and the right side 1600. On
// a square the switch comes at 45 degrees, between minute 7 at 42 and minute 8 at 48.
TEST(DialLooks, dialSizesFollowTheShorterSideAndTheTypeScale)
{
    struct Case
    {
        const char *name;
        qreal actual;
        qreal expected;
    };
    const Case cases[] = {
        {"braun at 1.0", BraunClockFace::side({1200, 800}, 1.0), 640},
        {"braun capped at 0.88 from 1.1 up", BraunClockFace::side({1200, 800}, 1.2), 704},
        {"numerals at 0.8", NumeralsClockFace::side({2000, 800}, 0.8), 0.688 * 800},
        {"numerals at 1.0", NumeralsClockFace::side({2000, 800}, 1.0), 688},
        {"numerals capped at 0.9", NumeralsClockFace::side({2000, 800}, 1.2), 720},
        {"edge: a tick meeting the top side",
         EdgeClockFace::edgeDistance(1600, 900, 30),
         450 / std::sin(M_PI / 3)},
        {"edge: straight up is half the height", EdgeClockFace::edgeDistance(1600, 900, 0), 450},
        {"edge: straight right is half the width", EdgeClockFace::edgeDistance(1600, 900, 90), 800},
        {"edge: minute 7 on a square meets the top",
         EdgeClockFace::edgeDistance(900, 900, 42),
         450 / std::cos(42 * M_PI / 180)},
        {"edge: minute 8 on a square meets the side",
         EdgeClockFace::edgeDistance(900, 900, 48),
         450 / std::sin(48 * M_PI / 180)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.actual, c.expected, 1e-6);
    }
}

// By day the dial choice sets the plate, and the second hand is the same orange on both, whatever
// the theme's accent. At night the white dial gives way to a dark plate, and the second hand takes
// the accent, red in this theme.
TEST(BraunClockFace, theNightPaletteReplacesEitherDial)
{
    struct Case
    {
        const char *name;
        BraunDial dial;
        bool night;
        QColor plate;
        QColor second;
    };
    const Theme day = plainTheme(false);
    const Theme night = plainTheme(true);
    const Case cases[] = {
        {"black dial", BraunDial::Dark, false, QColor(22, 22, 22), QColor(245, 161, 0)},
        {"white dial", BraunDial::Light, false, QColor(237, 237, 232), QColor(245, 161, 0)},
        {"white dial at night",
         BraunDial::Light,
         true,
         QColor::fromRgbF(0.08f, 0.08f, 0.08f),
         QColor(255, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BraunClockFace::Colours colours = BraunClockFace::colours(c.dial,
                                                                        c.night ? night : day);
        // Compared as 8-bit values, because the night plate is given in fractions: 0.08 of 255 is
        // 20.4 and becomes 20.
        EXPECT_EQ(colours.plate.toColor().rgb(), c.plate.rgb());
        EXPECT_EQ(colours.second.toColor().rgb(), c.second.rgb());
    }
}

TEST(DialLooks, handsPointWhereTheTimeSays)
{
    // Sample a point along each expected hand, away from the others.
    struct Case
    {
        const char *name;
        // Borrowed from the faces declared ahead of the table, which outlive it. The address also
        // tells which dial's radius applies.
        const PainterItem *face;
        QTime time;
        // Degrees clockwise from 12, as on the dial.
        qreal angle;
        qreal distance; // in dial radii
        QColor colour;
    };
    const Theme theme = plainTheme(false);
    const BraunClockFace braun;
    const NumeralsClockFace numerals;
    const EdgeClockFace edge;
    const QSize size(1000, 1000);
    const Case cases[] = {
        {"numerals: the hour hand at 3", &numerals, {3, 0, 0}, 90, 0.3, Qt::white},
        {"numerals: the second hand up at 3:00:00", &numerals, {3, 0, 0}, 0, 0.78, Qt::red},
        {"numerals: the second hand at 30 s", &numerals, {3, 0, 30}, 180, 0.6, Qt::red},
        {"braun: the counterweight below the centre at noon",
         &braun,
         {12, 0, 0},
         180,
         0.16,
         QColor(245, 161, 0)},
        {"braun: the minute hand at 45", &braun, {12, 45, 0}, 270, 0.6, QColor(244, 244, 242)},
        {"edge: the minute hand at 15", &edge, {6, 15, 0}, 90, 0.7, Qt::white},
        {"edge: the second hand at 45 s", &edge, {6, 15, 45}, 270, 0.85, Qt::red},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = render(size, *c.face, at(c.time, theme));
        // The edge dial reaches the sides of the 1000 square, so its radius is half of that. The
        // other two are smaller: 400 for braun and 430 for numerals. These sizes hold for a type
        // scale of 1.0, so the rendered environment has to keep that scale.
        qreal r = 500;
        if (c.face == &braun)
            r = BraunClockFace::side(size, 1.0) / 2;
        else if (c.face == &numerals)
            r = NumeralsClockFace::side(size, 1.0) / 2;
        // Cosine and sine start at 3 o'clock, so 90 is taken off to start at 12; y grows
        // downwards, which makes the angle run clockwise. The numerals hour hand at 90 degrees
        // gives theta 0 and the point (629, 500).
        const qreal theta = (c.angle - 90) * M_PI / 180;
        const QPoint point(qRound(500 + c.distance * r * std::cos(theta)),
                           qRound(500 + c.distance * r * std::sin(theta)));
        // An exact match, so the point has to lie well inside the hand. On its smoothed edge the
        // colour would be mixed with the dial.
        EXPECT_EQ(image.pixelColor(point).rgb(), c.colour.rgb()) << point.x() << "," << point.y();
    }
}

// The three dials must give the same answer to the same sweep and current flags. Nothing is
// rendered first, so the answer comes from the face's settings and the environment alone.
TEST(DialLooks, redrawFollowsTheSweepAndTheCurrentFace)
{
    struct Case
    {
        const char *name;
        bool sweep;
        bool current;
        Redraw expected;
    };
    const Case cases[] = {
        {"sweep on the current face", true, true, Redraw::NextFrame},
        {"ticking on the current face", false, true, Redraw::NextSecond},
        {"sweep in the background", true, false, Redraw::NextMinute},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Environment env = at({10, 0});
        env.isCurrentFace = c.current;
        EXPECT_EQ(BraunClockFace(c.sweep).nextRedraw(env), c.expected);
        EXPECT_EQ(NumeralsClockFace(c.sweep).nextRedraw(env), c.expected);
        EXPECT_EQ(EdgeClockFace(c.sweep).nextRedraw(env), c.expected);
    }
}
