/*
 * Paints the button into images and checks its colours, its bounds and its shrinking while
 * pressed. The rectangle to paint in is passed to paint, so the first test needs no window.
 */
#include "UI/Kit/BrandCapsuleButtonStyle.h"

#include "UI/Kit/BrandShapes.h"
#include "UI/Render.h"

#include <QVariantAnimation>

#include <gtest/gtest.h>

// Counts the pixels within the tolerance of a colour; each match adds 1 as a bool.
static int countNear(const QImage &image, const QColor &color, int tolerance)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += near(colorAt(image, x, y), color, tolerance);
    return count;
}

TEST(BrandCapsuleButtonStyle, navyLabelOnAYellowCapsuleThirtyTall)
{
    BrandCapsuleButtonStyle button(QStringLiteral("Get started"));
    EXPECT_EQ(button.sizeHint().height(), 30);
    EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

    const QImage image = render({200, 40},
                                [&](QPainter &p, const QRectF &r) { button.paint(p, r); });
    // The 30-high capsule is centred in 40: (40 - 30) / 2 = 5 rows stay empty above and below, so
    // its last row is 34.
    EXPECT_EQ(inkBounds(image), QRect(0, 5, 200, 30));
    // The capsule's ends are round: its bounding corners stay empty.
    EXPECT_EQ(qAlpha(image.pixel(0, 5)), 0);
    EXPECT_EQ(qAlpha(image.pixel(199, 34)), 0);
    // Beside the label, the yellow fill (a little lighter toward the top).
    EXPECT_TRUE(near(colorAt(image, 20, 33), Brand::yellow(), 6));
    EXPECT_TRUE(near(colorAt(image, 20, 20), Brand::yellow(), 20));
    EXPECT_GT(countNear(image, Brand::navy(), 30), 20) << "no navy label";
}

TEST(BrandCapsuleButtonStyle, pressedCapsuleIsDrawnSmallerAboutItsCentre)
{
    BrandCapsuleButtonStyle button(QStringLiteral("Go"));
    button.resize(200, 30);
    button.show();
    button.setDown(true);
    // setDown changes the state without emitting pressed, so the signal is emitted by hand.
    emit button.pressed();
    // The ease-out takes a tenth of a second; ask the animation for its end.
    const auto animations = button.findChildren<QVariantAnimation *>();
    ASSERT_EQ(animations.size(), 1);
    animations.front()->setCurrentTime(animations.front()->duration());
    EXPECT_DOUBLE_EQ(button.pressScale(), 0.97);

    const QImage image = render({200, 30},
                                [&](QPainter &p, const QRectF &r) { button.paint(p, r); });
    const QRect ink = inkBounds(image);
    EXPECT_EQ(ink.center(), QRect(0, 0, 200, 30).center());
    // 0.97 × 200 is 194; one pixel either way allows for soft edges.
    EXPECT_LE(ink.width(), 195);
    EXPECT_GE(ink.width(), 193);
}
