/*
 * Holds direct writing of pixels to what QPainter does. The same layer is drawn twice on equal
 * grounds, once by the painter and once straight into memory, and the two images are compared.
 * Other tests compare the two row blends with each other and list the painters and formats for
 * which direct writing must be refused.
 */
#include "Faces/Kit/DirectPixels.h"

#include "Support/Render.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A layer of every kind of pixel: clear, opaque and soft, in rows.
QImage layer()
{
    // Rows 0 to 3 are opaque, rows 4 to 7 are soft with clear ends, and the last four are clear
    // but for three columns. Any one draw thus passes through each kind of blend.
    QImage image(40, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 40, 4), QColor(200, 40, 90));
    painter.fillRect(QRect(5, 4, 30, 4), QColor(20, 220, 120, 130));
    // White at an alpha of 7 is nearly clear, where rounding in premultiplied pixels weighs most.
    painter.fillRect(QRect(10, 8, 3, 4), QColor(255, 255, 255, 7));
    return image;
}

QImage ground(QImage::Format format)
{
    QImage image(64, 32, format);
    image.fill(QColor(90, 60, 30));
    return image;
}

} // namespace

TEST(DirectPixels, laysALayerOverAsThePainterWould)
{
    struct Case
    {
        const char *name;
        QImage::Format format;
        double opacity;
        QRect clip; // none when empty
    };
    const QList<Case> cases{
        {"opaque window", QImage::Format_RGB32, 1, {}},
        {"premultiplied window", QImage::Format_ARGB32_Premultiplied, 1, {}},
        {"at part opacity", QImage::Format_RGB32, 0.4, {}},
        {"clipped", QImage::Format_RGB32, 1, QRect(12, 10, 9, 5)},
    };
    const QImage source = layer();
    const QPoint at(7, 9);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage expected = ground(c.format);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // comparison.
            QPainter painter(&expected);
            if (!c.clip.isEmpty())
                painter.setClipRect(c.clip);
            painter.setOpacity(c.opacity);
            painter.drawImage(at, source);
        }
        QImage direct = ground(c.format);
        {
            QPainter painter(&direct);
            if (!c.clip.isEmpty())
                painter.setClipRect(c.clip);
            painter.setOpacity(c.opacity);
            // Set after the clip, so the clip rectangle keeps the same place as in the expected
            // image.
            painter.translate(3, 2); // where the painter's own origin lies
            const auto target = DirectPixels::target(painter, DirectPixels::Use::Blend);
            ASSERT_TRUE(target);
            // The target's transform takes the painter's origin to (3, 2). Adding (7, 9) and
            // taking (3, 2) off again gives (7, 9), the place the expected image was drawn at.
            const QPoint origin = target->transform.map(QPoint()) + at - QPoint(3, 2);
            DirectPixels::layOver(*target, source, origin);
        }
        // One step is allowed, since two ways of blending may round differently.
        EXPECT_LE(largestDifference(direct, expected), 1);
    }
}

TEST(DirectPixels, laysAnImageWhereThePainterPlacesIt)
{
    // A place between pixels, moved by the painter: the image lands on the
    // same whole pixel as the painter's own draw puts it.
    const QImage source = layer();
    // With the shift of (0.25, 1) the second place gets a y of 3.5, exactly between two pixels,
    // and the third an x of -3.45, so part of the layer falls off the left edge.
    for (const QPointF at : {QPointF(7.4, 9.6), QPointF(6.5, 2.5), QPointF(-3.7, 1.2)}) {
        SCOPED_TRACE(rectText(QRectF(at, QSizeF(0, 0))));
        QImage expected = ground(QImage::Format_RGB32);
        QImage direct = expected.copy();
        {
            QPainter painter(&expected);
            painter.translate(0.25, 1);
            painter.drawImage(at, source);
        }
        {
            QPainter painter(&direct);
            painter.translate(0.25, 1);
            ASSERT_TRUE(DirectPixels::layOver(painter, source, at));
        }
        EXPECT_LE(largestDifference(direct, expected), 1);
    }
    QImage scaled = ground(QImage::Format_RGB32);
    QPainter painter(&scaled);
    painter.scale(2, 2);
    EXPECT_FALSE(DirectPixels::layOver(painter, source, QPointF()))
        << "a scaled painter draws the image itself";
}

// Laying a row over another picture on the way in writes what copying that
// picture first and laying the row over it would.
TEST(DirectPixels, blendsOntoAPictureAsCopyingItFirst)
{
    const QImage source = layer();
    QImage under(source.size(), QImage::Format_RGB32);
    // No two pixels are alike, so reading from a wrong column or row would show. Red reaches 39 ×
    // 6 = 234 and green 11 × 20 = 220, which fit a channel; the product needs the remainder.
    for (int y = 0; y < under.height(); ++y) {
        for (int x = 0; x < under.width(); ++x)
            under.setPixel(x, y, qRgb(x * 6, y * 20, (x * y) % 256));
    }
    for (const int alpha : {256, 150}) {
        SCOPED_TRACE(alpha);
        for (int y = 0; y < source.height(); ++y) {
            const auto *in = reinterpret_cast<const std::uint32_t *>(source.constScanLine(y));
            const auto *below = reinterpret_cast<const std::uint32_t *>(under.constScanLine(y));
            // A copy of the picture's row, which blendOver then changes in place.
            std::vector<std::uint32_t> expected(below, below + source.width());
            DirectPixels::blendOver(expected.data(), in, source.width(), alpha);
            // Starts at zero, a value no pixel of the opaque picture has, so a pixel that
            // blendOnto skipped where the layer is clear would be found.
            std::vector<std::uint32_t> onto(std::size_t(source.width()), 0);
            DirectPixels::blendOnto(onto.data(), in, below, source.width(), alpha);
            // Here the match must be exact, with no allowance for rounding.
            ASSERT_EQ(onto, expected) << "row " << y;
        }
    }
}

TEST(DirectPixels, refusesWhatItCannotWriteStraight)
{
    QImage window = ground(QImage::Format_RGB32);
    QImage straight = ground(QImage::Format_ARGB32);
    QImage small(8, 8, QImage::Format_RGB16);
    {
        QPainter painter(&window);
        painter.rotate(10);
        EXPECT_FALSE(DirectPixels::target(painter, DirectPixels::Use::Copy));
        // Needed before each new transform, since scale would otherwise add to the rotation and
        // the refusal would not be due to scaling alone.
        painter.resetTransform();
        painter.scale(2, 2);
        EXPECT_FALSE(DirectPixels::target(painter, DirectPixels::Use::Copy));
        // The same scaled painter is accepted once the third argument allows it.
        EXPECT_TRUE(DirectPixels::target(painter, DirectPixels::Use::Copy, true)) << "scaled";
        painter.resetTransform();
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        // The transform is plain again, so the refusal comes from the composition mode.
        EXPECT_FALSE(DirectPixels::target(painter, DirectPixels::Use::Blend));
    }
    {
        QPainter painter(&straight);
        // Copying into straight alpha is allowed, so what is refused next is the blend, not the
        // format as such.
        EXPECT_TRUE(DirectPixels::target(painter, DirectPixels::Use::Copy));
        EXPECT_FALSE(DirectPixels::target(painter, DirectPixels::Use::Blend))
            << "blending needs premultiplied pixels";
    }
    {
        QPainter painter(&small);
        // Pixels of 16 bits are refused even for a copy.
        EXPECT_FALSE(DirectPixels::target(painter, DirectPixels::Use::Copy));
    }
}
