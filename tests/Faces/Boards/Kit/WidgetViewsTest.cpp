/*
 * Checks the small drawn pieces of a widget: message, meter, ring and header. Where a piece offers
 * its geometry as a function, the numbers are compared directly; where only the drawing can tell,
 * it is painted onto a black canvas and its pixels are read or two pictures are compared. The
 * drawing calls for a message and a header also return a rect, which the tests hold against the
 * padded area of the widget.
 */
#include "Faces/Boards/Kit/WidgetHeader.h"
#include "Faces/Boards/Kit/WidgetMessage.h"
#include "Faces/Boards/Kit/WidgetMeter.h"
#include "Faces/Boards/Kit/WidgetRing.h"
#include "Faces/Kit/Environment.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <limits>

namespace {

// A new QImage holds uninitialised memory, so it is filled before use. Without that, comparing two
// renders or looking for untouched black pixels would give random results.
QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

// Compares channel by channel with a tolerance of 23, so that smoothing at a stroke's edge does
// not matter while red and blue stay far apart. Alpha is not compared.
bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24
           && qAbs(a.blue() - b.blue()) < 24;
}

} // namespace

TEST(WidgetMessage, showsTheDetailOnlyOnWidgetsLargerThanSmall)
{
    struct Case
    {
        const char *name;
        QSizeF size;
        bool shows;
    };
    // With a unit of 100 the limits are 190 wide and 150 tall, and passing either one is enough.
    // Both are strict: 190 by 150 sits exactly on them and still hides the detail.
    const Case cases[] = {
        {"small", {100, 100}, false},
        {"exactly 1.9 wide and 1.5 tall", {190, 150}, false},
        {"just wider", {190.5, 100}, true},
        {"just taller", {100, 150.5}, true},
        {"wide", {215, 100}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WidgetMessage::showsDetail(WidgetLayout{c.size, 100}), c.shows);
    }
}

TEST(WidgetMessage, drawsTheDetailOnlyWhereItFits)
{
    // Draw with and without the detail: the small widget looks the same
    // both ways, the wide one does not.
    Environment env;
    env.widgetUnit = 100;
    const auto render = [&](QSizeF size, std::optional<QString> detail) {
        QImage image = canvas(int(size.width()), int(size.height()));
        QPainter painter(&image);
        WidgetMessage{"calendar", "No events", detail, std::nullopt}.draw(painter,
                                                                          QRectF(QPointF(), size),
                                                                          env);
        return image;
    };
    EXPECT_EQ(render({100, 100}, "Nothing planned today"), render({100, 100}, std::nullopt));
    EXPECT_NE(render({215, 100}, "Nothing planned today"), render({215, 100}, std::nullopt));
}

TEST(WidgetMessage, returnsTheActionCapsuleForTaps)
{
    Environment env;
    env.widgetUnit = 100;
    QImage image = canvas(215, 100);
    QPainter painter(&image);
    const QRectF bounds(0, 0, 215, 100);
    const QRectF none = WidgetMessage{"lock", "No access", std::nullopt, std::nullopt}.draw(painter,
                                                                                            bounds,
                                                                                            env);
    // Without an action there is nothing to tap, and the empty rect tells the caller so.
    EXPECT_TRUE(none.isEmpty());
    const QRectF action = WidgetMessage{"lock", "No access", "Allow it", "Open Settings"}
                              .draw(painter, bounds, env);
    // Stops here on an empty rect, because the position checks below would say nothing about a
    // capsule that was not drawn.
    ASSERT_FALSE(action.isEmpty());
    EXPECT_TRUE(bounds.adjusted(10.5, 10.5, -10.5, -10.5).contains(action));
    EXPECT_DOUBLE_EQ(action.height(), WidgetMessage::actionHeight(100));
    // The capsule rests on the bottom padding, at 89.5.
    EXPECT_DOUBLE_EQ(action.bottom(), 100 - 10.5);
    // Large units keep the capsule at a finger's height.
    EXPECT_DOUBLE_EQ(WidgetMessage::actionHeight(400), 2.2 * 0.078 * 400);
    // At this unit the product used above gives only 2.2 * 0.078 * 200 = 34.32, so the minimum of
    // 44 takes over; at 400 it gives 68.64 and stands.
    EXPECT_DOUBLE_EQ(WidgetMessage::actionHeight(200), 44);
}

TEST(WidgetMeter, fillsFromTheLeadingEndAndClamps)
{
    const QRectF bar(10, 0, 200, 8);
    struct Case
    {
        const char *name;
        double value;
        qreal width;
    };
    // The fill is the clamped value times the bar's width, but at least as wide as the bar is
    // high: 0.5 * 200 = 100, while 0 gives 8 and not an empty rect. NaN needs care because
    // comparisons with it are false, so an ordinary clamp may let it through.
    const Case cases[] = {
        {"zero shows a dot", 0, 8},
        {"below zero shows a dot", -0.5, 8},
        {"not a number shows a dot", std::numeric_limits<double>::quiet_NaN(), 8},
        {"half", 0.5, 100},
        {"over one is full", 1.5, 200},
        {"infinity is full", std::numeric_limits<double>::infinity(), 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF fill = WidgetMeter::fill(bar, c.value);
        EXPECT_EQ(fill.left(), 10);
        EXPECT_DOUBLE_EQ(fill.width(), c.width);
        EXPECT_EQ(fill.height(), 8);
    }
}

TEST(WidgetRing, clampsItsValueAndStaysInsideItsSquare)
{
    struct Case
    {
        const char *name;
        double value;
        qreal sweep;
    };
    // The sweep is in degrees, 360 times the value clamped to 0..1, so 0.25 gives 90. NaN counts
    // as zero.
    const Case cases[] = {
        {"below zero", -0.2, 0},
        {"quarter", 0.25, 90},
        {"over one", 1.3, 360},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(WidgetRing::sweep(c.value), c.sweep);
    }
    const QRectF square(0, 0, 200, 200);
    // The circle is inset by 8.5 on each side, 200 - 17 = 183, which leaves room for the stroke's
    // outer half.
    EXPECT_EQ(WidgetRing::circle(square), QRectF(8.5, 8.5, 183, 183));

    // Pixels on the ring, left of the top (the last stretch of the way round)
    // and right of it (the first).
    const QColor tint(Qt::red);
    const QColor track(Qt::blue);
    const auto at = [&](double value, QPoint point) {
        QImage image = canvas(200, 200);
        QPainter painter(&image);
        WidgetRing::draw(painter, square, value, tint, track);
        painter.end();
        return image.pixelColor(point);
    };
    // Both points lie 65 across and 65 up from the centre at 100, about 91.9 away, against a
    // radius of 91.5. A quarter sweep covers 0° to 90°, so it tints the right point and leaves the
    // left one as track.
    const QPoint upperLeft(35, 35);   // about 315°, on the stroke
    const QPoint upperRight(165, 35); // about 45°
    EXPECT_TRUE(near(at(1.3, upperLeft), tint));
    EXPECT_TRUE(near(at(-0.2, upperRight), track));
    EXPECT_TRUE(near(at(0.25, upperRight), tint));
    EXPECT_TRUE(near(at(0.25, upperLeft), track));
}

TEST(WidgetHeader, takesOneLineOfItsSize)
{
    Environment env;
    QImage image = canvas(215, 100);
    QPainter painter(&image);
    const WidgetLayout layout{{215, 100}, 100};
    const QRectF row = WidgetHeader::draw(painter,
                                          QRectF(10.5, 10.5, 194, 79),
                                          layout,
                                          "cpu",
                                          "A title far too long to fit on one line of a header",
                                          env.theme,
                                          std::nullopt,
                                          "42%");
    // One line is 1.25 times a text size of 0.078 units, here 9.75 high, and the overlong title
    // must not add a second.
    EXPECT_EQ(row, QRectF(10.5, 10.5, 194, 1.25 * 7.8));
    // The row ends at 20.25, so the scan starts at y = 22 and leaves the partly covered pixel row
    // and one more for smoothing. ASSERT stops at the first wrong pixel instead of reporting up to
    // 16770 of them.
    painter.end();
    // Nothing spills below the header's line.
    for (int y = int(row.bottom()) + 2; y < 100; ++y)
        for (int x = 0; x < 215; ++x)
            ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::black)) << x << "," << y;
}
