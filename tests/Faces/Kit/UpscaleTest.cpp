/*
 * Holds Upscale to Qt's own smooth scaling within a few levels, then uses its whole-picture result
 * as the exact reference for the harder ways of calling it: a part of the source, an area of a
 * placed picture, paired rows and a clipped painter. Targets are mostly filled with magenta first,
 * so pixels that were missed or wrongly written stand out. The last test checks that reach()
 * covers what a changed source pixel alters.
 */
#include "Faces/Kit/Upscale.h"
#include "Support/Render.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegion>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

QImage gradient(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Red runs 0 to 255 across and green down, while blue steps by 7 and 3 and wraps at
            // 256, which adds hard jumps. The max(1, ...) keeps a single row or column from
            // dividing by zero.
            image.setPixel(x,
                           y,
                           qRgb(255 * x / std::max(1, size.width() - 1),
                                255 * y / std::max(1, size.height() - 1),
                                (x * 7 + y * 3) % 256));
        }
    }
    return image;
}

// The fixed seed gives the same picture on each run, so a failure can be repeated. The lines are
// written as 32-bit pixels, so the format must be one of that width.
QImage noise(QSize size, QImage::Format format, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const QRgb rgb = random.generate();
            if (format == QImage::Format_RGB32) {
                line[x] = rgb | 0xff000000;
            } else {
                const int alpha = qAlpha(rgb);
                // Colours are scaled by alpha to keep the pixel valid as premultiplied: red 200 at
                // alpha 128 is stored as 100.
                line[x] = qRgba(qRed(rgb) * alpha / 255,
                                qGreen(rgb) * alpha / 255,
                                qBlue(rgb) * alpha / 255,
                                alpha);
            }
        }
    }
    return image;
}

// The reference picture. It is converted back to the source's format so that both sides of the
// comparison hold the same kind of pixel.
QImage smooth(const QImage &source, QSize size)
{
    return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(source.format());
}

} // namespace

TEST(Upscale, looksLikeSmoothScaling)
{
    struct Case
    {
        const char *name;
        QImage source;
        QSize target;
        int tolerance;
    };
    // Where there is nothing to blend, with one pixel or an unchanged size, the result must be
    // exact. The other cases allow two or three levels for rounding. Factors such as 250 / 31 make
    // the sampling positions fall differently from pixel to pixel.
    const Case cases[] = {
        {"gradient by eight", gradient({24, 14}), {192, 112}, 2},
        {"gradient by a factor that does not divide", gradient({31, 17}), {250, 139}, 2},
        {"noise by eight", noise({20, 12}, QImage::Format_RGB32, 1), {160, 96}, 3},
        {"noise by an odd factor", noise({37, 23}, QImage::Format_RGB32, 2), {301, 211}, 3},
        {"premultiplied noise", noise({16, 9}, QImage::Format_ARGB32_Premultiplied, 3), {67, 40}, 3},
        {"barely larger", noise({50, 30}, QImage::Format_RGB32, 4), {53, 31}, 3},
        {"one pixel", noise({1, 1}, QImage::Format_RGB32, 5), {9, 7}, 0},
        {"one column", gradient({1, 9}), {13, 40}, 2},
        {"one row", gradient({9, 1}), {41, 3}, 2},
        {"into one row", gradient({5, 1}), {17, 1}, 2},
        {"same size", noise({12, 8}, QImage::Format_RGB32, 6), {12, 8}, 0},
    };
    // One scaler for every case: its kept tables and rows must follow each
    // new size and source.
    Upscale upscale;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage scaled(c.target, c.source.format());
        // An unwritten pixel stays magenta and shows up as a large difference.
        scaled.fill(Qt::magenta);
        upscale.scale(c.source, scaled);
        EXPECT_LE(largestDifference(scaled, smooth(c.source, c.target)), c.tolerance);
    }
}

TEST(Upscale, edgesRepeatTheBorderPixels)
{
    // Two flat halves: the outermost target pixels are exactly the source's
    // corners, not darkened or blended with anything past the edge.
    QImage source(4, 3, QImage::Format_RGB32);
    source.fill(qRgb(200, 40, 10));
    for (int y = 0; y < 3; ++y) {
        source.setPixel(2, y, qRgb(10, 90, 250));
        source.setPixel(3, y, qRgb(10, 90, 250));
    }
    QImage target(37, 29, QImage::Format_RGB32);
    Upscale().scale(source, target);
    for (int y : {0, 14, 28}) {
        EXPECT_EQ(target.pixel(0, y), qRgb(200, 40, 10)) << y;
        EXPECT_EQ(target.pixel(36, y), qRgb(10, 90, 250)) << y;
    }
    // The centre of column 18 maps to 18.5 * 4 / 37 = 2.0 in the source, the border between the
    // two halves, so red must lie strictly between 10 and 200.
    const QRgb middle = target.pixel(18, 14);
    EXPECT_GT(qRed(middle), 10);
    EXPECT_LT(qRed(middle), 200);
}

TEST(Upscale, partOfTheSourceCoversTheTarget)
{
    // A reduced frame rounded up to whole pixels: only its first 12.5 × 7.25
    // pixels map onto the target, as when Qt draws that source rect.
    const QImage source = noise({13, 8}, QImage::Format_RGB32, 7);
    const QSizeF extent(12.5, 7.25);
    // The extent maps at exactly eight to one: 100 / 12.5 and 58 / 7.25. Stretching all 13 × 8
    // pixels over the target instead would shift the picture more and more towards the right and
    // bottom.
    QImage expected(100, 58, QImage::Format_RGB32);
    {
        // The inner block ends the painter before the image is compared.
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(expected.rect()), source, QRectF(QPointF(), extent));
    }
    QImage scaled(expected.size(), QImage::Format_RGB32);
    Upscale().scale(source, extent, scaled);
    EXPECT_LE(largestDifference(scaled, expected), 3);
}

TEST(Upscale, anAreaOfAPlacedPictureMatchesTheWholeAndLeavesTheRest)
{
    // Scaled straight into a larger image, as into a window's buffer: the
    // picture sits at an offset, partly outside the image, and only the
    // asked area is written.
    const QImage source = noise({17, 11}, QImage::Format_RGB32, 8);
    const QSizeF extent(16.5, 10.75);
    const QSize size(130, 86);
    QImage whole(size, QImage::Format_RGB32);
    Upscale().scale(source, extent, whole);

    struct Case
    {
        const char *name;
        QPoint origin;
        QRect area;
    };
    const Case cases[] = {
        {"inside", {10, 6}, {25, 20, 40, 30}},
        {"one row", {10, 6}, {10, 50, 130, 1}},
        {"one column", {10, 6}, {77, 6, 1, 86}},
        {"past the image's edges", {-20, -9}, {-50, -50, 400, 400}},
        {"an area off the picture", {10, 6}, {0, 0, 10, 6}},
    };
    Upscale upscale;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The target's format differs from the source's here. As the source is opaque, the written
        // pixels must still equal those of the RGB32 reference.
        QImage target(150, 100, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::magenta);
        upscale.scale(source, extent, size, target, c.origin, c.area);
        // What may be written is the asked area cut to both the image and the placed picture. With
        // the origin at (-20, -9) the 130 × 86 picture leaves columns 0 to 109 and rows 0 to 76.
        // In the last case the area ends just before the picture starts, so all of the target must
        // stay magenta.
        const QRect written = c.area.intersected(target.rect()).intersected(QRect(c.origin, size));
        for (int y = 0; y < target.height(); ++y) {
            for (int x = 0; x < target.width(); ++x) {
                const QRgb expected = written.contains(x, y)
                                          ? whole.pixel(x - c.origin.x(), y - c.origin.y())
                                          : QColor(Qt::magenta).rgba();
                ASSERT_EQ(target.pixel(x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST(Upscale, rowsInPairsRepeatTheUpperRowOfEachPairOfThePicture)
{
    const QImage source = noise({12, 9}, QImage::Format_RGB32, 9);
    const QSize size(96, 71);
    QImage whole(size, QImage::Format_RGB32);
    Upscale().scale(source, whole);

    // Placed at an odd row, and an area that starts on the lower row of a
    // pair: the pairs still follow the picture's rows.
    Upscale paired;
    paired.setRowPairs(true);
    const QPoint origin(3, 5);
    const QRect area(10, 8, 60, 41);
    QImage target(110, 90, QImage::Format_RGB32);
    target.fill(Qt::magenta);
    paired.scale(source, QSizeF(source.size()), size, target, origin, area);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // Clearing the lowest bit gives the upper row of the pair, counted from the picture's top
        // and not the target's. The area's first row is 8 - 5 = 3, so it must show row 2, which
        // itself lies outside the area.
        const int row = (y - origin.y()) & ~1;
        for (int x = area.left(); x <= area.right(); ++x)
            ASSERT_EQ(target.pixel(x, y), whole.pixel(x - origin.x(), row)) << x << "," << y;
    }
    // Completing a pair must not spill over: the rows just above and below the area stay
    // untouched.
    EXPECT_EQ(target.pixel(area.left(), area.top() - 1), QColor(Qt::magenta).rgb());
    EXPECT_EQ(target.pixel(area.left(), area.bottom() + 1), QColor(Qt::magenta).rgb());
}

TEST(Upscale, scaledIntoAPaintersImageMatchesTheWholeWithinTheClip)
{
    // Wide rows, which go to the buffer by their own path, and narrow ones;
    // the picture starts off any alignment of the buffer's rows.
    const QImage source = noise({37, 9}, QImage::Format_RGB32, 10);
    const QSize size(611, 50);
    QImage whole(size, QImage::Format_RGB32);
    Upscale().scale(source, whole);

    QImage target(700, 60, QImage::Format_RGB32);
    target.fill(Qt::magenta);
    const QPoint origin(5, 3);
    // The clip mixes a band across the full width with pieces 300 and 20 pixels wide, so one call
    // has to serve both wide and narrow rows.
    QRegion clip(QRect(0, 0, 700, 20));
    clip += QRect(101, 30, 300, 10);
    clip += QRect(7, 45, 20, 5);
    {
        QPainter painter(&target);
        painter.setClipRegion(clip);
        ASSERT_TRUE(Upscale().scaleInto(painter,
                                        QRectF(origin, QSizeF(size)),
                                        size,
                                        source,
                                        QSizeF(source.size())));
    }
    // The painter is finished by now, and the expected pixels are those in both the clip and the
    // placed picture. Everything else must still be magenta.
    const QRegion written = clip & QRect(origin, size);
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            const QRgb expected = written.contains(QPoint(x, y))
                                      ? whole.pixel(x - origin.x(), y - origin.y())
                                      : QColor(Qt::magenta).rgb();
            ASSERT_EQ(target.pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST(Upscale, aChangedSourcePixelShowsOnlyWithinItsReach)
{
    // Every source pixel in turn, at the edges too, with rows paired or not,
    // scaled by whole and by fractional factors.
    struct Case
    {
        const char *name;
        QSize source;
        QSize size;
        bool pairs;
    };
    const Case cases[] = {
        {"by thirty, paired", {8, 5}, {240, 150}, true},
        {"fractional, paired", {7, 5}, {229, 151}, true},
        {"fractional", {7, 5}, {229, 151}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage before = noise(c.source, QImage::Format_RGB32, 5);
        Upscale upscale;
        upscale.setRowPairs(c.pairs);
        QImage was(c.size, QImage::Format_RGB32);
        upscale.scale(before, was);
        for (int y = 0; y < c.source.height(); ++y) {
            for (int x = 0; x < c.source.width(); ++x) {
                QImage after = before.copy();
                // Inverting turns a channel v into 255 - v, a change of |255 - 2v|, which is odd
                // and so never zero. The inversion also clears alpha, and the OR makes the pixel
                // opaque again.
                after.setPixel(x, y, ~after.pixel(x, y) | 0xff000000);
                QImage is(c.size, QImage::Format_RGB32);
                upscale.scale(after, is);
                const QRect changed = changedPixels(was, is);
                const QRect reach = upscale.reach(QRect(x, y, 1, 1), QSizeF(c.source), c.size);
                // An empty rectangle would make the containment check below say nothing.
                ASSERT_FALSE(changed.isEmpty());
                // A caller that repaints just the reach after a source change would leave stale
                // pixels behind if the reach were too small.
                EXPECT_TRUE(reach.contains(changed))
                    << x << "," << y << ": " << rectText(changed) << " past " << rectText(reach);
                // Rounded out by a pixel or two and a row pair, no more.
                EXPECT_LE(reach.width(), changed.width() + 6);
                EXPECT_LE(reach.height(), changed.height() + 6);
            }
        }
    }
}
