/*
 * Renders LaptopView into images and checks where its content callback is asked to draw and how
 * far the ink reaches. The view calls that callback from paint(), so one test records the rect and
 * transform it receives, while the other passes a fill that spills over and measures what is left.
 */
#include "UI/Kit/LaptopView.h"

#include "UI/Render.h"

#include <gtest/gtest.h>

TEST(LaptopView, halfWidthShowsTheScreenLaidOutAtFullSizeScaledByHalf)
{
    QRectF offered;
    QTransform transform;
    LaptopView laptop(240, [&](QPainter &painter, const QRectF &rect) {
        offered = rect;
        transform = painter.worldTransform();
        painter.fillRect(rect, Qt::magenta);
    });
    EXPECT_EQ(laptop.sizeHint(), QSize(240, 144));

    const QImage image = render({240, 144},
                                [&](QPainter &p, const QRectF &r) { laptop.paint(p, r); });
    EXPECT_EQ(offered, QRectF(0, 0, 416, 260));
    // At scale 0.5 the 416 by 260 screen covers 208 by 130 pixels of the 240 by 144 image, so 32
    // pixels of width remain beside it.
    EXPECT_DOUBLE_EQ(transform.m11(), 0.5);
    EXPECT_DOUBLE_EQ(transform.m22(), 0.5);
    // The screen's middle shows the content; the notch sits black over its top edge.
    EXPECT_EQ(colorAt(image, 120, 68), QColor(Qt::magenta));
    EXPECT_EQ(colorAt(image, 120, 4), QColor(Qt::black));
    EXPECT_NE(colorAt(image, 104, 4), QColor(Qt::black)) << "notch too wide";
    // The screen's corners are rounded: content does not reach its bounding corner.
    EXPECT_NE(colorAt(image, 16, 3), QColor(Qt::magenta));
}

TEST(LaptopView, drawingStaysInsideTheOfferedRect)
{
    struct Case
    {
        const char *name;
        QSize image;
        QRect bounds;
    };
    const Case cases[] = {
        {"exact frame", {480, 288}, {0, 0, 480, 288}},
        {"offset frame", {400, 300}, {40, 50, 300, 180}},
        {"taller than wide frame", {300, 400}, {0, 0, 300, 400}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LaptopView laptop(c.bounds.width(), [](QPainter &p, const QRectF &r) {
            p.fillRect(r.adjusted(-50, -50, 50, 50), Qt::magenta); // overflows on purpose
        });
        const QImage image = render(c.image, [&](QPainter &p, const QRectF &) {
            // The frame's own bounds are passed instead of the rect render() offers. In the offset
            // case 60 pixels stay free on the right and 70 below, so spilled content would show up
            // in the ink bounds.
            laptop.paint(p, c.bounds);
        });
        const QRect ink = inkBounds(image);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(c.bounds.contains(ink));
        // The laptop spans the frame's width.
        EXPECT_GE(ink.width(), c.bounds.width() - 1);
    }
}
