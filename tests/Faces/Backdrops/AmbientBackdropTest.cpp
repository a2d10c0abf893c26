/*
 * Checks the animated backdrops by comparing rendered pixels, and counts layer renders where the
 * cost matters. Each AmbientBackdrop reads its time from a function the test controls, so the
 * animation moves only when a test moves that number, however fast the machine is. While playing,
 * the backdrop turns this into a shader time, and a layer renders again once its interval is up;
 * paints in between reuse the last result. One test goes beneath the backdrop and calls the
 * shaders by name. A colour no backdrop uses marks pixels that must stay untouched.
 */
#include "Faces/Backdrops/AmbientBackdrop.h"
#include "Faces/Backdrops/AmbientShader.h"
#include "Faces/Kit/Environment.h"
#include "Support/Render.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A clock that moves only when a test adds seconds to it. It starts at 1000 rather than zero, so
// code that took the raw clock for the time played would give itself away.
struct ManualMediaTime
{
    std::shared_ptr<double> now = std::make_shared<double>(1000.0);
    AmbientBackdrop::MediaTime function() const
    {
        // Captures a copy of the shared pointer, not of the number. The backdrop therefore sees
        // later changes to the time, and the number lives as long as the function does.
        return [now = now] { return *now; };
    }
};

const Backdrop s_ambient[] = {Backdrop::Aurora,
                              Backdrop::Rain,
                              Backdrop::Bokeh,
                              Backdrop::Mesh,
                              Backdrop::Grain};

// Paints into the middle of a larger canvas that is filled with a colour no
// backdrop uses, so any stray pixel shows.
QImage renderInset(const AmbientBackdrop &backdrop, const Environment &env, QSize size, QRect inner)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(1, 254, 3));
    QPainter painter(&image);
    backdrop.paint(painter, QRectF(inner), env);
    // Ends the painting before the image is handed back, so no painter is still active on it.
    painter.end();
    return image;
}

// Looks at every third pixel in both directions, which for a 320 × 180 area is 107 × 60 = 6420
// samples. QRect's bottom() and right() are the last row and column inside it, hence the <= in the
// loops.
int distinctColours(const QImage &image, QRect area)
{
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); y += 3) {
        for (int x = area.left(); x <= area.right(); x += 3)
            colours.insert(image.pixel(x, y));
    }
    return int(colours.size());
}

} // namespace

TEST(AmbientBackdrop, everyKindFillsItsRectAndNothingElse)
{
    const QRect inner(20, 10, 320, 180);
    for (const Theme &theme : {Theme::dark(), Theme::light(), Theme::forest()}) {
        Environment env;
        env.theme = theme;
        for (Backdrop kind : s_ambient) {
            SCOPED_TRACE(QString(Backdrops::rawValue(kind) + " on " + theme.id).toStdString());
            ManualMediaTime time;
            AmbientBackdrop backdrop(kind, time.function());
            // Has to come before the clock moves, as time that passes while paused does not count
            // for the animation.
            backdrop.setPlaying(true);
            *time.now += 7.5;
            const QImage image = renderInset(backdrop, env, {360, 200}, inner);
            // Covered exactly: inside every pixel changed, outside none did.
            EXPECT_EQ(inkBounds(image, QColor(1, 254, 3)), inner);
            // A rounded or missing corner would leave the bounds as they are, so the corners are
            // looked at one by one.
            for (QPoint p :
                 {inner.topLeft(), inner.bottomRight(), inner.topRight(), inner.bottomLeft()}) {
                EXPECT_NE(image.pixelColor(p), QColor(1, 254, 3)) << p.x() << "," << p.y();
            }
            // Not a flat fill: the shader put something on the background.
            EXPECT_GT(distinctColours(image, inner), 4);
        }
    }
}

TEST(AmbientBackdrop, paintsOnlyInsideTheClipAndTheMove)
{
    // A window repaints part of itself, through a moved painter: the frame
    // lands where a whole painting puts it, and nothing outside the clip.
    Environment env;
    ManualMediaTime time;
    AmbientBackdrop backdrop(Backdrop::Aurora, time.function());
    const QRect inner(20, 10, 320, 180);
    // The clock does not move in this test, so later paintings show this same frame and can be
    // compared pixel by pixel.
    const QImage whole = renderInset(backdrop, env, {360, 200}, inner);

    struct Case
    {
        const char *name;
        QRect clip;
        QPoint move;
    };
    const Case cases[] = {
        {"a clipped corner", {200, 100, 90, 60}, {}},
        {"moved", {0, 0, 360, 200}, {15, 7}},
        {"moved and clipped", {40, 30, 50, 50}, {-6, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(360, 200, QImage::Format_RGB32);
        image.fill(QColor(1, 254, 3));
        QPainter painter(&image);
        painter.translate(c.move);
        // The clip and the rect are given in the moved coordinates, so taking the move off again
        // puts them where the case says. For a move of (15, 7) the rect starts at (5, 3), and the
        // painter brings it back to (20, 10).
        painter.setClipRect(QRectF(c.clip.translated(-c.move)));
        backdrop.paint(painter, QRectF(inner.translated(-c.move)), env);
        painter.end();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Inside the clip but outside the backdrop, the whole image holds the marker
                // colour too, so one comparison covers both.
                const QColor expected = c.clip.contains(x, y) ? whole.pixelColor(x, y)
                                                              : QColor(1, 254, 3);
                ASSERT_EQ(image.pixelColor(x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST(AmbientBackdrop, pausedFramesHoldStillAndPlayingFramesMove)
{
    Environment env;
    for (Backdrop kind : s_ambient) {
        SCOPED_TRACE(Backdrops::rawValue(kind).toStdString());
        ManualMediaTime time;
        AmbientBackdrop backdrop(kind, time.function());
        backdrop.setPlaying(true);
        *time.now += 3;
        const QImage first = render({240, 135}, backdrop, env);
        *time.now += 2.5;
        const QImage later = render({240, 135}, backdrop, env);
        EXPECT_NE(first, later) << "a playing backdrop moves";

        backdrop.setPlaying(false);
        // Taken after the pause, so the comparison is between two paused frames with ten minutes
        // between them.
        const QImage frozen = render({240, 135}, backdrop, env);
        *time.now += 600;
        EXPECT_EQ(render({240, 135}, backdrop, env), frozen) << "paused, it keeps its frame";
        EXPECT_EQ(backdrop.nextRedraw(env), Redraw::Never);
        backdrop.setPlaying(true);
        // 3 + 2.5 seconds were played; the 600 spent paused must not appear. The clock has not
        // moved since the restart, so the value is exact.
        EXPECT_DOUBLE_EQ(backdrop.shaderTime(), 5.5) << "it resumes where it stopped";
        EXPECT_EQ(backdrop.nextRedraw(env), Redraw::NextFrame);
    }
}

TEST(AmbientBackdrop, layersRenderNoMoreOftenThanTheirInterval)
{
    Environment env;
    ManualMediaTime time;
    AmbientBackdrop rain(Backdrop::Rain, time.function());
    rain.setPlaying(true);
    EXPECT_EQ(rain.frameInterval(), std::chrono::milliseconds(50));
    // A host repainting at 60 frames a second for one second.
    for (int frame = 0; frame < 60; ++frame) {
        render({320, 180}, rain, env);
        *time.now += 1.0 / 60;
    }
    // Due every half second, the sheet renders at the start and again about halfway through. The
    // third allowed render leaves room for timing at the end.
    EXPECT_LE(rain.renders(0), 3) << "the sheet at most twice a second (plus the first)";
    EXPECT_GE(rain.renders(0), 2);
    EXPECT_LE(rain.renders(1), 21) << "the drops at most 20 times a second";
    // 50 ms is three host frames, so 60 frames give 20 renders. Sums of 1/60 are not exact; if
    // rounding put each render off to the fourth frame, 60 / 4 = 15 would remain.
    EXPECT_GE(rain.renders(1), 15);

    // A new size or palette renders at once, even while paused.
    rain.setPlaying(false);
    // Counts from here, because the renders above depend on the timing. The same size must add
    // none, the wider one adds one, and the new palette adds one more.
    const int before = rain.renders(0);
    render({320, 180}, rain, env);
    EXPECT_EQ(rain.renders(0), before);
    render({400, 180}, rain, env);
    EXPECT_EQ(rain.renders(0), before + 1);
    env.theme = Theme::paper();
    render({400, 180}, rain, env);
    EXPECT_EQ(rain.renders(0), before + 2);
}

TEST(AmbientBackdrop, rendersAtTheReducedScaleRoundedUp)
{
    const AmbientShader::Arguments arguments{QSizeF(100, 50),
                                             1.0f,
                                             Theme::dark().accent,
                                             Theme::dark().secondary,
                                             1.0f,
                                             0.125f,
                                             {}};
    // ceil(2 × 100 × 0.125) = 25, ceil(2 × 50 × 0.125) = 13
    const QImage image = AmbientShader::render("aurora",
                                               arguments,
                                               Theme::dark().background,
                                               QSize(25, 13),
                                               2.0);
    EXPECT_EQ(image.size(), QSize(25, 13));
    EXPECT_EQ(AmbientShader::named("rainDrops") != nullptr, true);
    // An unknown name gives a null pointer, so a name must be checked before the result is called.
    EXPECT_EQ(AmbientShader::named("unknown"), nullptr);
    // A large image is shared among threads and comes out the same.
    const AmbientShader::Arguments big{QSizeF(2000, 1000),
                                       4.0f,
                                       Theme::dark().accent,
                                       Theme::dark().secondary,
                                       1.0f,
                                       0.4f,
                                       {}};
    // The image is 2000 × 0.4 by 1000 × 0.4 pixels at a ratio of 1.
    const QImage whole = AmbientShader::render("grain",
                                               big,
                                               Theme::dark().background,
                                               QSize(800, 400),
                                               1.0);
    // The format has to match as well, since images of different formats do not compare equal.
    QImage rows(QSize(800, 400), QImage::Format_RGB32);
    rows.setDevicePixelRatio(1.0);
    // Draws rows 0 to 400 in a single call on this thread. A seam or a shifted row where the
    // shared work is divided would make the two images differ.
    AmbientShader::named("grain")(big, Theme::dark().background, rows, 0, 400);
    EXPECT_EQ(whole, rows);
}

TEST(AmbientBackdrop, aFramesPartRepaintMatchesAWholeOne)
{
    // A display paints only what a backdrop's frame changed, over the frame
    // before: the result must be the frame painted whole. Frames that change
    // too much (grain everywhere, a full screen of rain in hundreds of
    // strips) are painted whole, and say so.
    struct Case
    {
        Backdrop kind;
        QRectF bounds;
        qreal pixelsPerPoint;
        bool inPart;
    };
    const Case cases[] = {
        {Backdrop::Aurora, {0, 0, 960, 540}, 1, true},
        {Backdrop::Aurora, {7, 3, 480, 270}, 2, true},
        {Backdrop::Bokeh, {0, 0, 960, 540}, 1, true},
        {Backdrop::Bokeh, {5, 9, 400, 300}, 2, true},
        {Backdrop::Mesh, {0, 0, 960, 540}, 1, false},
        {Backdrop::Rain, {0, 0, 960, 540}, 1, true},
        {Backdrop::Rain, {0, 0, 1920, 1080}, 1, false},
        {Backdrop::Grain, {0, 0, 960, 540}, 1, false},
    };
    Environment env;
    for (const Case &c : cases) {
        SCOPED_TRACE(Backdrops::rawValue(c.kind).toStdString() + " at "
                     + std::to_string(c.pixelsPerPoint));
        ManualMediaTime time;
        // One backdrop is repainted in part over its previous frame while the other is painted
        // whole on a new image. They share the clock, so their layers fall due at the same
        // moments.
        AmbientBackdrop shown(c.kind, time.function());
        AmbientBackdrop fresh(c.kind, time.function());
        shown.setPlaying(true);
        fresh.setPlaying(true);
        // Leaves four points beyond the right and bottom edges in the marker colour, where stray
        // paint would show. For bounds ending at 487 × 273 and two pixels per point this is 982 ×
        // 554.
        const QSize pixels
            = (QSizeF(c.bounds.right() + 4, c.bounds.bottom() + 4) * c.pixelsPerPoint).toSize();
        QImage screen(pixels, QImage::Format_RGB32);
        screen.setDevicePixelRatio(c.pixelsPerPoint);
        screen.fill(QColor(1, 254, 3));
        // Both render each layer when it is due, from the same frame on.
        for (AmbientBackdrop *backdrop : {&shown, &fresh}) {
            // Goes out of scope with each turn of the loop, so only one painter is active on the
            // screen at a time.
            QPainter painter(&screen);
            backdrop->paint(painter, c.bounds, env);
        }
        // Painted whole, and no frame due since: nothing changed.
        const std::optional<QRegion> none = shown.frameRegion(c.bounds, c.pixelsPerPoint, env);
        // No value means that the frame must be painted whole; an empty region means that nothing
        // needs painting.
        ASSERT_TRUE(none.has_value());
        EXPECT_TRUE(none->isEmpty());
        int inPart = 0;
        for (int frame = 1; frame <= 3; ++frame) {
            *time.now += double(shown.frameInterval().count()) / 1000.0;
            // Asked after the clock has moved but before paint(), because painting brings the
            // backdrop up to the new frame and leaves no change to report.
            const std::optional<QRegion> region = shown.frameRegion(c.bounds, c.pixelsPerPoint, env);
            QPainter painter(&screen);
            if (region) {
                ++inPart;
                EXPECT_FALSE(region->isEmpty());
                EXPECT_TRUE((*region - c.bounds.toAlignedRect()).isEmpty());
                // The region is in points, like the bounds, and the painter scales it to the
                // screen's pixels. Without a region no clip is set and the paint covers the whole
                // backdrop.
                painter.setClipRegion(*region);
            }
            shown.paint(painter, c.bounds, env);
            painter.end();

            QImage whole(pixels, QImage::Format_RGB32);
            whole.setDevicePixelRatio(c.pixelsPerPoint);
            whole.fill(QColor(1, 254, 3));
            QPainter wholePainter(&whole);
            fresh.paint(wholePainter, c.bounds, env);
            wholePainter.end();
            // Stops at the first difference, since the next frame is painted over this one and
            // would carry the error on.
            ASSERT_EQ(screen, whole) << "frame " << frame;
        }
        // One frame painted in part is enough for true; false requires that all three were painted
        // whole.
        EXPECT_EQ(inPart > 0, c.inPart);
    }
}
