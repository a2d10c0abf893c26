/*
 * Renders the owl into small images and checks single pixels, colour searches and ink bounds, so
 * appearance is tested without stored reference pictures. A test builds a MascotView and an
 * Environment, renders the pair, then moves env.now or the mood and renders again. The view keeps
 * state between renders (its picture, its last pose, a running mood change), so the order of
 * renders within a test matters, and a newly built view serves as the reference where that state
 * must not show. Environment carries the clock and isCurrentFace, which together with reduce
 * motion decide whether the owl moves.
 */
#include "Faces/Owl/MascotView.h"

#include "Core/Look/BrandColors.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Owl/OwlArt.h"
#include "Faces/Owl/OwlFrames.h"
#include "Support/Render.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

constexpr int s_side = 324; // 3 pixels a unit of the art's 108-unit box

// A point of the art, in pixels of a square render.
QPoint art(qreal x, qreal y)
{
    // The box starts at (-4, -2), so art(39, 39) is ((39 + 4) * 3, (39 + 2) * 3) = (129, 123).
    // Fractions are cut off: art(85.5, 39.5) gives (268, 124).
    return QPoint(int((x + 4) * 3), int((y + 2) * 3));
}

// Compares channel by channel and ignores alpha; the slack absorbs blending and rounding.
bool near(QColor a, QColor b, int tolerance = 6)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

// An owl on a face that is not current holds a fixed pose, so its pixels can be probed at known
// places without setting a clock.
Environment still()
{
    Environment env;
    env.isCurrentFace = false;
    return env;
}

// Warm, bright pixels right of the owl and above its eyes: the z's.
int zPixels(const QImage &image)
{
    // The window runs from column 264 to the right edge and over rows 0 to 95.
    int count = 0;
    for (int y = 0; y < art(0, 30).y(); ++y)
        for (int x = art(84, 0).x(); x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Adds one for each match. Blue must be under a third of red, so a pixel with blue 50
            // needs red above 150; black, white and green all fail.
            count += c.red() > 100 && c.blue() < 60 && c.red() > c.blue() * 3;
        }
    return count;
}

} // namespace

// The points are chosen to tell moods apart. At (85.5, 39.5), for instance, the idle owl leaves
// black background while the waving one puts its wing there, so drawing the wrong pose fails at
// least one of the two.
TEST(MascotView, eachMoodShowsItsOwnOwl)
{
    Fonts::registerAll();
    struct Case
    {
        const char *name;
        MascotMood mood;
        QPoint at;
        QColor expected;
    };
    const QColor black(Qt::black);
    const Case cases[] = {
        {"idle looks ahead", MascotMood::Idle, art(39, 39), Brand::navy()},
        {"idle keeps its wings down", MascotMood::Idle, art(85.5, 39.5), black},
        {"working looks down at its laptop", MascotMood::Working, art(50, 86), Brand::navy()},
        {"working's lids are heavy",
         MascotMood::Working,
         art(39, 33),
         OwlArt::faceColor().darker(115)},
        {"needs you waves a wing", MascotMood::NeedsYou, art(85.5, 39.5), OwlArt::wingColor()},
        {"needs you stares wide", MascotMood::NeedsYou, art(39 - 8, 39), Qt::white},
        {"celebrating raises both wings",
         MascotMood::Celebrating,
         art(3.4, 31.5),
         OwlArt::wingColor()},
        {"celebrating closes its eyes", MascotMood::Celebrating, art(39, 41), OwlArt::faceColor()},
        {"sleeping closes its eyes", MascotMood::Sleeping, art(39, 36), OwlArt::faceColor()},
        {"stretching reaches up", MascotMood::Stretching, art(13.1, 25.9), OwlArt::wingColor()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MascotView owl(c.mood);
        const Environment env = still();
        const QImage image = render({s_side, s_side}, owl, env);
        const QColor seen = image.pixelColor(c.at);
        EXPECT_TRUE(near(seen, c.expected)) << seen.name().toStdString();
        EXPECT_TRUE(containsColor(image, OwlArt::featherColor(), 2)) << "no body";
        EXPECT_TRUE(containsColor(image, OwlFrames::outlineColor(), 2)) << "no outline";
        // A sleeping owl is exempt because its z's are extra ink and are meant to be found.
        if (c.mood != MascotMood::Sleeping) {
            // Shadow and outline included, the owl stays in its square.
            const QRect ink = inkBounds(image, env.theme.background.toColor());
            // The rectangle covers pixels 1 to 322 of 0 to 323, so a border one pixel wide must
            // stay background. Ink touching the edge could mean that the outline or shadow was cut
            // off.
            EXPECT_TRUE(QRect(1, 1, s_side - 2, s_side - 2).contains(ink));
            EXPECT_EQ(zPixels(image), 0);
        }
    }
}

// Reduced motion stops the sway and the redraws, yet the z's must remain, since they mark the owl
// as asleep.
TEST(MascotView, stillSleepingOwlKeepsItsZs)
{
    Fonts::registerAll();
    MascotView owl(MascotMood::Sleeping);
    owl.setReduceMotion(true);
    Environment env;
    env.now = QDateTime(QDate(2026, 1, 1), QTime(3, 0), QTimeZone::utc());
    EXPECT_FALSE(owl.isMoving(env));
    EXPECT_EQ(owl.nextRedraw(env), Redraw::Never);
    EXPECT_GT(zPixels(render({s_side, s_side}, owl, env)), 20);

    // At night the z's take the palette's secondary colour, not the yellow.
    env.theme.isNight = true;
    // Pure green has no red, so zPixels() must fall to 0 if the z's really change colour.
    env.theme.secondary = RGB{0, 1, 0};
    const QImage night = render({s_side, s_side}, owl, env);
    EXPECT_EQ(zPixels(night), 0);
    // The second z is a third of the way through its rise, and fading takes the last 0.85 of it:
    // (0.333 - 0.15) / 0.85 is about 0.216, which leaves 0.784 of 255, a green of about 200.
    const QColor fadedGreen(0, int(255 * (1 - (1 / 3.0 - 0.15) / 0.85)), 0); // the second z
    EXPECT_TRUE(containsColor(night, fadedGreen, 8));
}

// The z's bring a sleeping owl frames that its slow sway does not need:
// until the sway shows, the pose drawn last stays, and then the owl is
// drawn as a fresh one would be.
TEST(MascotView, sleepingOwlKeepsItsPoseUntilItsSwayShows)
{
    Fonts::registerAll();
    MascotView owl(MascotMood::Sleeping);
    Environment env;
    // At the top of a breath, where the sway is slow.
    env.now = QDateTime(QDate(2026, 1, 1), QTime(3, 0, 1, 125), QTimeZone::utc());
    // Captures env by reference, so each call draws a new view, with no earlier pose to keep, at
    // whatever env.now is by then.
    const auto fresh = [&] {
        return render({s_side, s_side}, MascotView(MascotMood::Sleeping), env);
    };
    // Left of the z's, all owl.
    const QRect body(0, 0, art(80, 0).x(), s_side);

    // This first render fixes the pose that the later ones are compared with, so it has to come
    // before the clock moves.
    const QImage first = render({s_side, s_side}, owl, env);
    EXPECT_EQ(first, fresh());
    env.now = env.now->addMSecs(33);
    const QImage next = render({s_side, s_side}, owl, env);
    EXPECT_EQ(next.copy(body), first.copy(body)) << "the pose stays";
    // Without this check the previous one would also pass if the sway had simply not moved in 33
    // ms.
    EXPECT_NE(next.copy(body), fresh().copy(body)) << "though the sway moved a little";
    EXPECT_NE(next, first) << "the z's rose";

    // Two seconds on, the sway is large enough to show, so the kept pose must give way to exactly
    // what a new view draws.
    env.now = env.now->addSecs(2);
    const QImage swayed = render({s_side, s_side}, owl, env);
    EXPECT_NE(swayed.copy(body), first.copy(body));
    EXPECT_EQ(swayed, fresh());
}

// Looks for one confetti colour, about (240, 122, 15). The clock stands two seconds past the
// minute in both halves, so isCurrentFace alone makes the difference.
TEST(MascotView, confettiFallsOnlyWhileTheOwlMoves)
{
    const QColor orange = QColor::fromRgbF(0.94f, 0.48f, 0.06f);
    MascotView owl(MascotMood::Celebrating);
    Environment env;
    env.now = QDateTime(QDate(2026, 1, 1), QTime(12, 0, 2), QTimeZone::utc());
    EXPECT_EQ(owl.nextRedraw(env), Redraw::NextFrame);
    EXPECT_TRUE(containsColor(render({s_side, s_side}, owl, env), orange, 8));

    env.isCurrentFace = false;
    EXPECT_EQ(owl.nextRedraw(env), Redraw::Never);
    EXPECT_FALSE(containsColor(render({s_side, s_side}, owl, env), orange, 8));
}

TEST(MascotView, movingOwlFollowsTheClockAndStillOwlDoesNot)
{
    MascotView owl(MascotMood::Celebrating);
    Environment env;
    env.now = QDateTime(QDate(2026, 1, 1), QTime(12, 0, 0), QTimeZone::utc());
    const QImage first = render({s_side, s_side}, owl, env);
    // If 350 ms is a quarter, a whole hop takes 1.4 seconds; a step of that length would bring the
    // hop back to its starting height and hide the motion.
    env.now = env.now->addMSecs(350); // a quarter of the hop: highest
    const QImage later = render({s_side, s_side}, owl, env);
    EXPECT_NE(first, later);

    env.isCurrentFace = false;
    const QImage a = render({s_side, s_side}, owl, env);
    env.now = env.now->addSecs(5);
    EXPECT_EQ(render({s_side, s_side}, owl, env), a);
}

// The rendered images are thrown away, as the counter is what matters. The first three renders
// share a square of side 200, the shorter side of 300 × 200, so they cost one picture, though the
// clock moves between them.
TEST(MascotView, pictureIsDrawnOncePerSizeAndMood)
{
    MascotView owl(MascotMood::Working);
    Environment env;
    env.now = QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc());
    render({200, 200}, owl, env);
    env.now = env.now->addMSecs(33);
    render({200, 200}, owl, env);
    render({300, 200}, owl, env); // the same square
    EXPECT_EQ(owl.pictureBuilds(), 1);

    render({100, 100}, owl, env);
    EXPECT_EQ(owl.pictureBuilds(), 2);
    // Set without a moment, the mood switches at once, so no leaving owl adds a build to the
    // count.
    owl.setMood(MascotMood::Idle);
    render({100, 100}, owl, env);
    EXPECT_EQ(owl.pictureBuilds(), 3);

    // Standing still is a pose of its own, made once.
    env.isCurrentFace = false;
    render({100, 100}, owl, env);
    env.now = env.now->addSecs(1);
    render({100, 100}, owl, env);
    EXPECT_EQ(owl.pictureBuilds(), 4);
}

// In 600 × 300 the square is 300 wide and starts at (600 - 300) / 2 = 150. The height check keeps
// a tiny owl, which would also lie inside, from passing.
TEST(MascotView, fillsTheLargestCentredSquareAndSkipsEmptyRects)
{
    const MascotView owl(MascotMood::Idle);
    const Environment env = still();
    const QImage wide = render({600, 300}, owl, env);
    const QRect ink = inkBounds(wide, env.theme.background.toColor());
    EXPECT_TRUE(QRect(150, 0, 300, 300).contains(ink));
    EXPECT_GT(ink.height(), 250);

    const QImage empty = render({0, 40}, owl, env);
    EXPECT_TRUE(empty.isNull());
    // render() takes whole-pixel sizes, so a rectangle 0.4 high is painted directly on a canvas of
    // its own. Its square would be less than a pixel wide, and nothing may be drawn.
    QImage thin(40, 40, QImage::Format_ARGB32_Premultiplied);
    thin.fill(Qt::black);
    QPainter painter(&thin);
    owl.paint(painter, QRectF(10, 10, 20, 0.4), env);
    painter.end();
    EXPECT_TRUE(inkBounds(thin, Qt::black).isEmpty());
}

// Midnight UTC on 1 January 2001 is zero, so one second later gives 1. An invalid date gives 0
// rather than a wild number.
TEST(MascotView, animationClockCountsFrom2001)
{
    EXPECT_EQ(MascotView::secondsSinceReference(
                  QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1), QTimeZone::utc())),
              1);
    EXPECT_EQ(MascotView::secondsSinceReference(QDateTime()), 0);
}

TEST(MascotView, newMoodGrowsInAsTheOldOneShrinksAway)
{
    Fonts::registerAll();
    const QDateTime changed(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc());
    Environment env = still();
    const QSize size(s_side, s_side);
    // Both references are taken before env.now is set. They can be compared with later renders
    // because a still pose does not depend on the clock.
    const QImage idle = render(size, MascotView(MascotMood::Idle), env);
    const QImage sleeping = render(size, MascotView(MascotMood::Sleeping), env);

    MascotView owl(MascotMood::Idle);
    EXPECT_TRUE(owl.setMood(MascotMood::Sleeping, changed));
    // The return value tells whether the mood changed; repeating the current mood reports false.
    EXPECT_FALSE(owl.setMood(MascotMood::Sleeping, changed));

    env.now = changed;
    EXPECT_EQ(render(size, owl, env), idle) << "the change starts from the old pose";
    EXPECT_EQ(owl.nextRedraw(env), Redraw::NextFrame) << "a still owl still plays the change";

    env.now = changed.addMSecs(150);
    const QImage midway = render(size, owl, env);
    EXPECT_NE(midway, idle);
    EXPECT_NE(midway, sleeping);
    // The entering owl stands on the same ground but is not yet full height.
    const QColor ground = env.theme.background.toColor();
    // Rows count downwards, so a larger top means less height. Neither owl may reach as high
    // midway as the settled sleeping picture does.
    EXPECT_GT(inkBounds(midway, ground).top(), inkBounds(sleeping, ground).top());

    // The cast drops part of a millisecond, so one is added to land past the end: a spring
    // settling in 0.9504 seconds would give 950 + 1 = 951 ms.
    env.now = changed.addMSecs(qint64(MascotView::MoodSpring.settlingSeconds() * 1000) + 1);
    EXPECT_EQ(render(size, owl, env), sleeping);
    EXPECT_EQ(owl.nextRedraw(env), Redraw::Never);
}

// The result must match a view built in the new mood pixel for pixel, and with no change running a
// still owl asks for no redraw.
TEST(MascotView, moodSetWithoutAMomentShowsAtOnce)
{
    const Environment env = still();
    MascotView owl(MascotMood::Idle);
    owl.setMood(MascotMood::Working);
    EXPECT_EQ(render({120, 120}, owl, env),
              render({120, 120}, MascotView(MascotMood::Working), env));
    EXPECT_EQ(owl.nextRedraw(env), Redraw::Never);
}

TEST(MascotView, atNightTheOwlTurnsToThePalettesColour)
{
    MascotView owl(MascotMood::Idle);
    Environment env = still();
    env.theme.isNight = true;
    // Pure red makes leftovers easy to spot, since any green or blue must come from the day's
    // colours.
    env.theme.secondary = RGB{1, 0, 0};
    const QImage night = render({s_side, s_side}, owl, env);
    // Every drawn pixel is a shade of the night colour: no green or blue left.
    bool onlyRed = true;
    for (int y = 0; y < night.height(); y += 3)
        for (int x = 0; x < night.width(); x += 3) {
            const QColor c = night.pixelColor(x, y);
            // Black background passes too, and a value of 1 is allowed for rounding. An empty
            // picture would therefore pass, which is why the belly is checked for brightness
            // below.
            onlyRed = onlyRed && c.green() <= 1 && c.blue() <= 1;
        }
    EXPECT_TRUE(onlyRed);
    EXPECT_GT(night.pixelColor(art(50, 72)).red(), 150) << "the belly glows";

    // The same view goes back to day, so a picture tinted for the night must not be reused.
    env.theme.isNight = false;
    EXPECT_TRUE(containsColor(render({s_side, s_side}, owl, env), OwlArt::featherColor(), 2))
        << "by day the owl has its colours back";
}

// The moving owl is drawn in bands of device rows; wherever their edges cut
// it, a whole-pixel move of the owl moves its pixels and changes none.
TEST(MascotView, theOwlsBandsJoinWithoutASeam)
{
    const MascotView owl(MascotMood::Idle);
    Environment env;
    // The moment is fixed for all the drawings, so the pose is the same and position is the one
    // thing that differs.
    env.now = QDateTime(QDate(2026, 1, 1), QTime(12, 0, 0, 850), QTimeZone::utc());
    constexpr int side = 150;
    // Paints the owl at row `top`, then cuts out a window that starts 20 rows above it. The owl
    // thus lies at (20, 20) in each result, and two results can be compared directly.
    const auto drawnAt = [&](int top) {
        QImage image(side + 40, top + side + 40, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        owl.paint(painter, QRectF(20, top, side, side), env);
        painter.end();
        return image.copy(0, top - 20, side + 40, side + 40);
    };
    const QImage first = drawnAt(20);
    QImage blank(first.size(), first.format());
    blank.fill(Qt::black);
    ASSERT_NE(first, blank) << "the owl is drawn";
    // Tops 21, 30 and so on to 75 shift the owl by 1 to 55 rows against the first drawing, so band
    // edges cut it at different heights.
    for (int top = 21; top < 20 + 64; top += 9) {
        SCOPED_TRACE(top);
        EXPECT_EQ(drawnAt(top), first);
    }
}
