/*
 * Checks the analog clock mostly by reading colours out of rendered images. The helpers turn an
 * angle on the dial into a pixel, using the rectangle from layout(), and compare it with the theme
 * colour the hand or tick should have. Later tests turn to repainting: the dirty rect must hold
 * what the next second changes, a partial repaint must equal a whole one, and a face that has
 * painted before must match a fresh one. environmentAt() pins the date, time zone and locale, so
 * the results don't depend on the machine's settings.
 */
#include "Faces/Clocks/AnalogClockFace.h"
#include "Core/Look/Theme.h"
#include "Faces/Kit/Environment.h"
#include "Support/DirtyRect.h"
#include "Support/QtPrinters.h"
#include "Support/Render.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

const QSize Size(900, 800);

Environment environmentAt(const QTime &time, bool current = true)
{
    // Sets the default for the whole process, not just for this environment. In this locale 1
    // March 2024 reads "Friday, March 1", the text the tests pass to layout().
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Environment env;
    env.isCurrentFace = current;
    env.now = QDateTime(QDate(2024, 3, 1), time, QTimeZone("Europe/London"));
    return env;
}

// The colour at a distance (a share of the radius) along a dial angle.
QColor colorAlong(const QImage &image, const QRectF &dial, qreal angle, qreal share)
{
    // Dial angles run clockwise in degrees from twelve, while cos and sin start at three o'clock;
    // with y growing downwards, taking off 90 is all it needs. Angle 0 becomes -90, which points
    // straight up, and 90 becomes 0, which points right.
    const qreal theta = (angle - 90) * std::numbers::pi / 180;
    const qreal r = dial.width() / 2;
    const QPointF p = dial.center()
                      + QPointF(share * r * std::cos(theta), share * r * std::sin(theta));
    // Rounding down picks the pixel that contains the point: (450.7, 120.2) is read from pixel
    // (450, 120).
    return image.pixelColor(int(std::floor(p.x())), int(std::floor(p.y())));
}

// Compares red, green and blue one by one, limit included, and ignores alpha. At the default
// tolerance 128 matches 152 but not 153.
bool near(const QColor &a, const QColor &b, int tolerance = 24)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(AnalogClockFace, dialSideGrowsWithTheTypeScaleUpToItsCap)
{
    struct Case
    {
        const char *name;
        qreal typeScale;
        qreal share;
    };
    // Shares are of the shorter side, here 1000: 0.72 times the type scale, held at 0.78. Scale
    // 1.08 gives 0.7776 and stays under the cap; 1.2 would give 0.864 and is cut back.
    const Case cases[] = {
        {"smallest type", 0.8, 0.576},
        {"normal type", 1.0, 0.72},
        {"just under the cap", 1.08, 0.7776},
        {"largest type is capped", 1.2, 0.78},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(AnalogClockFace::side({1600, 1000}, c.typeScale), 1000 * c.share, 1e-9);
    }
}

TEST(AnalogClockFace, handsPointWhereTheTimeSays)
{
    struct Case
    {
        const char *name;
        QTime time;
        bool sweep;
        bool current;
        double hour;
        double minute;
        double second;
    };
    // Angles follow from the time: 30 degrees an hour plus half a degree a minute, 6 a minute plus
    // 0.1 a second, and 6 a second. At 10:10:30 that makes 300 + 5, 60 + 3 and 180. Sweeping adds
    // the milliseconds, so 40.5 s puts the second hand at 243 and the minute hand at 120 + 4.05;
    // off screen the seconds drop out of both.
    const Case cases[] = {
        {"ten past ten and a half", {10, 10, 30}, false, true, 305, 63, 180},
        {"half past three", {15, 30, 0}, false, true, 105, 180, 0},
        {"sweeping second hand between seconds", {8, 20, 40, 500}, true, true, 250, 124.05, 243},
        {"off screen a sweeping hand stands at 12", {8, 20, 40, 500}, true, false, 250, 120, 0},
    };
    const AnalogClockFace probe;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AnalogClockFace face(c.sweep);
        const Environment env = environmentAt(c.time, c.current);
        const QImage image = render(Size, face, env);
        const QRectF dial = face.layout(QRectF(QPointF(), QSizeF(Size)), 1.0, "Friday, March 1").dial;
        const QColor primary = env.theme.primary.toColor();
        const QColor accent = env.theme.accent.toColor();
        const QColor background = env.theme.background.toColor();
        EXPECT_TRUE(near(colorAlong(image, dial, c.hour, 0.4), primary)) << "hour hand";
        EXPECT_TRUE(near(colorAlong(image, dial, c.minute, 0.7), primary)) << "minute hand";
        EXPECT_TRUE(near(colorAlong(image, dial, c.second, 0.82), accent)) << "second hand";
        // A quarter turn away there is no hand, only the dial's empty middle.
        EXPECT_TRUE(near(colorAlong(image, dial, c.second + 90, 0.82), background, 4));
        EXPECT_TRUE(near(colorAlong(image, dial, c.hour + 90, 0.4), background, 4));
    }
}

TEST(AnalogClockFace, atNoonTheSecondHandLiesOnTopOfTheOthers)
{
    const AnalogClockFace face;
    const Environment env = environmentAt({12, 0, 0});
    // At noon all three hands point to angle 0, so the colour at one spot on that line tells which
    // was painted last.
    const QImage image = render(Size, face, env);
    const QRectF dial = face.layout(QRectF(QPointF(), QSizeF(Size)), 1.0, "Friday, March 1").dial;
    EXPECT_TRUE(near(colorAlong(image, dial, 0, 0.3), env.theme.accent.toColor()));
    // Beside the thin second hand, inside the wide hour hand.
    const qreal r = dial.width() / 2;
    // For a radius of 288 px this is about 5 px right of the centre line and 86 px above the
    // middle.
    const QColor beside = image.pixelColor(int(dial.center().x() + 0.018 * r),
                                           int(dial.center().y() - 0.3 * r));
    EXPECT_TRUE(near(beside, env.theme.primary.toColor()));
}

TEST(AnalogClockFace, ticksDateAndHandsFollowThePalette)
{
    struct Case
    {
        const char *name;
        Theme theme;
    };
    const Case cases[] = {
        {"dark", Theme::dark()},
        {"light", Theme::light()},
        {"night", Theme::night()},
    };
    const AnalogClockFace face;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Environment env = environmentAt({10, 10, 30});
        env.theme = c.theme;
        const QImage image = render(Size, face, env);
        const QRectF dial = face.layout(QRectF(QPointF(), QSizeF(Size)), 1.0, "Friday, March 1").dial;
        // The 12 o'clock tick, 90% primary over the background.
        const QColor tick = colorAlong(image, dial, 0, 0.915);
        const QColor primary = c.theme.primary.toColor();
        const QColor background = c.theme.background.toColor();
        // Works out the blend channel by channel: a primary of 1.0 over a background of 0 gives
        // 0.9. It is taken from the theme under test, so the same sum serves all three palettes.
        const QColor expected = QColor::fromRgbF(0.9f * primary.redF() + 0.1f * background.redF(),
                                                 0.9f * primary.greenF()
                                                     + 0.1f * background.greenF(),
                                                 0.9f * primary.blueF() + 0.1f * background.blueF());
        EXPECT_TRUE(near(tick, expected, 10)) << tick.name().toStdString();
        EXPECT_TRUE(containsColor(image, c.theme.accent.toColor()));
        // The date line, in the secondary colour, below the dial.
        const QImage below = image.copy(0,
                                        int(dial.bottom()) + 1,
                                        Size.width(),
                                        Size.height() - int(dial.bottom()) - 1);
        // The crop starts just under the dial, so secondary colour on the dial itself can't
        // satisfy this check.
        EXPECT_TRUE(containsColor(below, c.theme.secondary.toColor(), 12));
        const QRect ink = inkBounds(image, background);
        EXPECT_TRUE(QRect(QPoint(), Size).adjusted(1, 1, -1, -1).contains(ink));
    }
}

TEST(AnalogClockFace, redrawsAtThePaceOfItsSecondHand)
{
    struct Case
    {
        const char *name;
        bool sweep;
        bool current;
        Redraw expected;
    };
    // Frame-by-frame redraws are kept for a hand that both sweeps and is on the current face. In
    // the background the second hand sets no pace, and either kind waits for the minute.
    const Case cases[] = {
        {"sweeping on the current face", true, true, Redraw::NextFrame},
        {"sweeping in the background", true, false, Redraw::NextMinute},
        {"ticking on the current face", false, true, Redraw::NextSecond},
        {"ticking in the background", false, false, Redraw::NextMinute},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AnalogClockFace face(c.sweep);
        EXPECT_EQ(face.nextRedraw(environmentAt({10, 0}, c.current)), c.expected);
    }
}

TEST(AnalogClockFace, theDirtyRectHoldsEveryPixelTheNextSecondChanges)
{
    struct Case
    {
        const char *name;
        QTime time;
        QSize size;
        qreal typeScale;
        bool whole; // the next second repaints the whole face
    };
    // The cases vary the hand's position, the shape of the face and the type scale together. A
    // second after 23:59:59 the date line changes too, so that case alone expects the whole face
    // to be dirty.
    const Case cases[] = {
        {"the hand near twelve", QTime(10, 15, 59), Size, 1.0, false},
        {"the hand near six", QTime(4, 40, 30), QSize(600, 1000), 1.2, false},
        {"the hand near nine", QTime(7, 20, 45), QSize(1200, 500), 0.8, false},
        {"the day turns", QTime(23, 59, 59), Size, 1.0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AnalogClockFace face;
        Environment env = environmentAt(c.time);
        env.theme = Theme::light();
        env.faceTypeScale = c.typeScale;
        expectDirtyCoversTheNextSecond(face, env, c.size, c.whole, 0.7);
    }
}

TEST(AnalogClockFace, aSecondRepaintsOnlyWhereTheHandsMoveAndMatchesAWholeRepaint)
{
    struct Case
    {
        const char *name;
        QTime time;
        QSize size;
        qreal typeScale;
        Theme theme;
    };
    // Each case is painted again one second on. From 10:15:07 only the second hand has to move;
    // 10:15:59 goes to 10:16:00 and takes the minute hand along; 11:59:59 goes to 12:00:00, where
    // all three hands meet at angle 0.
    const Case cases[] = {
        {"the second hand alone, near twelve", QTime(10, 15, 7), Size, 1.0, Theme::light()},
        {"the minute turns", QTime(10, 15, 59), Size, 1.0, Theme::dark()},
        {"the hour turns, hands at twelve", QTime(11, 59, 59), QSize(600, 1000), 1.2, Theme::light()},
        {"hands slanting across the dial", QTime(7, 22, 38), QSize(1200, 500), 0.8, Theme::night()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new face for each case, so nothing it keeps from painting one size or palette reaches
        // the next.
        AnalogClockFace face;
        Environment env = environmentAt(c.time);
        env.theme = c.theme;
        env.faceTypeScale = c.typeScale;
        expectPartRepaintMatchesWhole(face, env, env.now->addSecs(1), c.size, 0.08);
    }
}

TEST(AnalogClockFace, aSweepingOrHiddenDialIsWhollyDirty)
{
    const QRectF bounds(QPointF(0, 0), QSizeF(Size));
    // Getting the bounds back unchanged asks for a full repaint. The first face sweeps on the
    // current face, the second isn't current; neither may narrow its repaint the way a ticking,
    // current one does.
    EXPECT_EQ(AnalogClockFace(true).dirtyRect(bounds, environmentAt(QTime(10, 15, 7))), bounds);
    EXPECT_EQ(AnalogClockFace().dirtyRect(bounds, environmentAt(QTime(10, 15, 7), false)), bounds);
}

TEST(AnalogClockFace, aDialThatPaintedEarlierMomentsLooksAsAFreshOne)
{
    struct Step
    {
        const char *name;
        QTime time;
        Theme theme;
    };
    // The order matters, as each step is painted over the history of those before it: first the
    // second hand moves, then the minute hand, then the hour hand travels far, and last the
    // palette changes along with the second.
    const Step steps[] = {
        {"a second", QTime(10, 15, 7), Theme::light()},
        {"the next second", QTime(10, 15, 8), Theme::light()},
        {"the minute turns", QTime(10, 16, 0), Theme::light()},
        {"twenty minutes on", QTime(10, 36, 0), Theme::light()},
        {"the hour turns", QTime(11, 0, 0), Theme::light()},
        {"night falls", QTime(11, 0, 1), Theme::night()},
    };
    AnalogClockFace face;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        Environment env = environmentAt(step.time);
        env.theme = step.theme;
        // The long-lived face is compared with one built just for this step. A largest difference
        // of 0 demands identical pixels, so anything stale from an earlier time or theme would
        // show.
        EXPECT_EQ(largestDifference(render(Size, face, env), render(Size, AnalogClockFace(), env)),
                  0);
    }
}
