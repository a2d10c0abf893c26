/*
 * Draws rain in white on black and judges it from the pixels, where the red channel alone gives
 * the light. One helper lays placed drops over a blank image, and another reduces an image to its
 * wet columns. The tests compare two moments 0.05 seconds apart, a clipped drawing with a whole
 * one, and painted streaks with the shader's. Both sides of a comparison need the same size, scale
 * and time.
 */
#include "Faces/Backdrops/RainDrops.h"

#include "Faces/Backdrops/AmbientShader.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Each wet column's head (the lowest wet row) and its wet rows, over a
// black image.
struct Streak
{
    int head = -1;
    int rows = 0;
    // Cleared when a pixel is more than one level brighter than the one below it: 101 above 100
    // passes, 102 does not.
    bool brightestAtHead = true;
};

// Scans from the bottom row up, so the first wet pixel met in a column is its head. A dry column
// gets no entry, so the map's size counts wet columns.
std::map<int, Streak> streaks(const QImage &image)
{
    std::map<int, Streak> found;
    for (int x = 0; x < image.width(); ++x) {
        Streak s;
        int below = -1;
        for (int y = image.height() - 1; y >= 0; --y) {
            const int red = qRed(image.pixel(x, y));
            if (red == 0) {
                // A dry gap ends the trail. Without the reset, the bright head of a higher trail
                // would be compared with the dim tail of the one below.
                below = -1;
                continue;
            }
            if (s.head < 0)
                s.head = y;
            ++s.rows;
            // Within one trail the light fades towards its tail.
            if (below >= 0 && red > below + 1)
                s.brightestAtHead = false;
            below = red;
        }
        if (s.rows > 0)
            found[x] = s;
    }
    return found;
}

QImage laid(const RainDrops &drops, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    drops.layOver(image, QPoint(), image.rect(), qRgb(255, 255, 255));
    return image;
}

} // namespace

TEST(RainDrops, streaksFallInTheirColumnsBrightestAtTheHead)
{
    struct Case
    {
        const char *name;
        QSizeF points;
        qreal pixelsPerPoint;
    };
    // The first case gives 672 by 378 pixels with cells 2.1 pixels apart, so columns start at
    // fractions of a pixel yet are one pixel wide.
    const Case cases[] = {
        {"a sheet's pixels on a large screen", {1920, 1080}, 0.35},
        {"a small view at its own pixels", {320, 400}, 1.0},
        {"two pixels a point", {300, 200}, 2.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QSize size((c.points * c.pixelsPerPoint).toSize());
        const double rows = c.points.height() * c.pixelsPerPoint;
        RainDrops now;
        now.place(c.points, c.pixelsPerPoint, 40.0, 1.0f);
        RainDrops later;
        later.place(c.points, c.pixelsPerPoint, 40.05, 1.0f);
        const auto before = streaks(laid(now, size));
        const auto after = streaks(laid(later, size));
        ASSERT_GT(before.size(), size_t(c.points.width() / 6 / 4)) << "many columns are wet";
        int alone = 0;
        int fading = 0;
        std::vector<double> speeds;
        for (const auto &[x, streak] : before) {
            // Wet columns lie on the grid of cells 6 points apart, at the
            // middle of a cell, as wide as a point.
            const double pitch = 6.0 * c.pixelsPerPoint;
            // Flooring can shift a start by a pixel, so the neighbouring cells are tried too. At a
            // pitch of 2.1, cell 1 starts at floor(3.15), pixel 3.
            const int near = int(x / pitch);
            bool onGrid = false;
            for (int cell = near - 1; cell <= near + 1; ++cell) {
                const int start = int(std::floor((cell + 0.5) * pitch));
                onGrid |= x >= start && x < start + std::max(1, qRound(c.pixelsPerPoint));
            }
            EXPECT_TRUE(onGrid) << "column " << x;
            // Room for three trails, about 85 rows out of 378.
            EXPECT_LE(streak.rows, 3 * (0.07 * rows + 2)) << "column " << x;
            // Two trails of a column may meet; one alone fades to its tail
            // and moves down by its speed.
            if (streak.rows > 0.07 * rows + 2 || streak.head >= size.height() - 1)
                continue;
            ++alone;
            fading += streak.brightestAtHead;
            // A head now higher than before cannot be the same trail falling, so it gives no
            // speed. Ten rows out of 378 in 0.05 seconds is about 0.53 heights a second.
            const auto next = after.find(x);
            if (next != after.end() && next->second.head >= streak.head)
                speeds.push_back((next->second.head - streak.head) / rows / 0.05);
        }
        EXPECT_GE(fading, alone * 9 / 10);
        ASSERT_FALSE(speeds.empty());
        // Most fall at 0.45 to 1.05 heights a second.
        std::sort(speeds.begin(), speeds.end());
        // Heads sit on whole rows, so one row of error is allowed, about 0.05 heights a second at
        // 378 rows.
        const double slack = 1.0 / rows / 0.05;
        EXPECT_GE(speeds[speeds.size() / 2], 0.45 - slack);
        EXPECT_LE(speeds[speeds.size() / 2], 1.05 + slack);
        EXPECT_GE(speeds[speeds.size() * 9 / 10], 0.75);
    }
}

TEST(RainDrops, layOverStaysInsideTheAreaAndTheView)
{
    RainDrops drops;
    drops.place({200, 100}, 1.0, 12.0, 1.0f);
    const QImage whole = [&] {
        QImage image(240, 140, QImage::Format_RGB32);
        image.fill(Qt::black);
        drops.layOver(image, QPoint(20, 20), image.rect(), qRgb(255, 255, 255));
        return image;
    }();
    // Lies wholly inside the view, which covers x 20 to 219 and y 20 to 119, so the clipping seen
    // here comes from the area.
    const QRect area(50, 30, 90, 60);
    QImage part(240, 140, QImage::Format_RGB32);
    part.fill(Qt::black);
    drops.layOver(part, QPoint(20, 20), area, qRgb(255, 255, 255));
    int inked = 0;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            const bool view = QRect(20, 20, 200, 100).contains(x, y);
            if (!view) {
                ASSERT_EQ(whole.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
            }
            ASSERT_EQ(part.pixel(x, y), area.contains(x, y) ? whole.pixel(x, y) : qRgb(0, 0, 0))
                << x << "," << y;
            inked += part.pixel(x, y) != qRgb(0, 0, 0);
        }
    }
    // Two blank images would agree everywhere, so some streak has to fall inside the area.
    EXPECT_GT(inked, 0);
}

TEST(RainDrops, theRainDropsShaderLaysTheSameStreaksOnAClearLayer)
{
    // White on black, so the layer's colour and its coverage both show.
    const AmbientShader::Arguments
        arguments{QSizeF(400, 300), 7.5f, RGB{1, 1, 1}, RGB{1, 1, 1}, 1.0f, 0.25f, {}};
    const QImage layer = AmbientShader::render("rainDrops",
                                               arguments,
                                               RGB{0, 0, 0},
                                               QSize(100, 75),
                                               1.0);
    QImage shaded(layer.size(), QImage::Format_RGB32);
    shaded.fill(Qt::black);
    // The temporary painter ends with this statement, so the drawing is finished before the pixels
    // are read.
    QPainter(&shaded).drawImage(0, 0, layer);

    RainDrops drops;
    // 400 by 300 points at 0.25 pixels a point fills the shader's 100 by 75 layer, at the same
    // time of 7.5.
    drops.place({400, 300}, 0.25, 7.5, 1.0f);
    QImage laid(layer.size(), QImage::Format_RGB32);
    laid.fill(Qt::black);
    drops.layOver(laid, QPoint(), laid.rect(), qRgb(255, 255, 255));

    EXPECT_FALSE(streaks(laid).empty());
    int worst = 0;
    for (int y = 0; y < laid.height(); ++y)
        for (int x = 0; x < laid.width(); ++x)
            worst = std::max(worst, std::abs(qRed(laid.pixel(x, y)) - qRed(shaded.pixel(x, y))));
    EXPECT_LE(worst, 1);
}
