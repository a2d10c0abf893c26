/*
 * Checks the button's looks and press motion by painting it into images and by setting its
 * animation to chosen times, without waiting. Main is 30 high, stretches across the width and
 * eases to 0.97 of its size, while Quiet is 38 high and fixed to its label, and Prominent goes
 * down to 0.96. The press spring is also tested as plain arithmetic, apart from a button's
 * animation.
 */
#include "UI/Kit/CapsuleButton.h"

#include "UI/Kit/BrandShapes.h"
#include "UI/Render.h"

#include <QFontMetricsF>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>

// Counts over the whole image, so a caller can find the label's ink without knowing where the
// glyphs fall.
static int countNear(const QImage &image, const QColor &color, int tolerance)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += near(colorAt(image, x, y), color, tolerance);
    return count;
}

TEST(CapsuleButton, theMainOneIsANavyLabelOnAYellowCapsuleThirtyTall)
{
    CapsuleButton button(QStringLiteral("Get started"), CapsuleButton::Prominence::Main);
    EXPECT_EQ(button.sizeHint().height(), 30);
    EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

    const QImage image = render({200, 40},
                                [&](QPainter &p, const QRectF &r) { button.paint(p, r); });
    EXPECT_EQ(inkBounds(image), QRect(0, 5, 200, 30));
    // The capsule's ends are round: its bounding corners stay empty.
    EXPECT_EQ(qAlpha(image.pixel(0, 5)), 0);
    EXPECT_EQ(qAlpha(image.pixel(199, 34)), 0);
    // Beside the label, the yellow fill (a little lighter toward the top).
    EXPECT_TRUE(near(colorAt(image, 20, 33), Brand::yellow(), 6));
    EXPECT_TRUE(near(colorAt(image, 20, 20), Brand::yellow(), 20));
    EXPECT_GT(countNear(image, Brand::navy(), 30), 20) << "no navy label";
}

TEST(CapsuleButton, thePressedMainCapsuleIsDrawnSmallerAboutItsCentre)
{
    CapsuleButton button(QStringLiteral("Go"), CapsuleButton::Prominence::Main);
    button.resize(200, 30);
    button.show();
    button.setDown(true);
    emit button.pressed();
    // The ease-out takes a tenth of a second; ask the animation for its end.
    const auto animations = button.findChildren<QVariantAnimation *>();
    // Asserted, not just expected, because front() on an empty list is undefined.
    ASSERT_EQ(animations.size(), 1);
    animations.front()->setCurrentTime(animations.front()->duration());
    EXPECT_DOUBLE_EQ(button.pressScale(), 0.97);

    const QImage image = render({200, 30},
                                [&](QPainter &p, const QRectF &r) { button.paint(p, r); });
    const QRect ink = inkBounds(image);
    EXPECT_EQ(ink.center(), QRect(0, 0, 200, 30).center());
    // 200 × 0.97 = 194, give or take a pixel of soft edge.
    EXPECT_LE(ink.width(), 195);
    EXPECT_GE(ink.width(), 193);
}

TEST(CapsuleButton, sizedToTheLabelWithPadding)
{
    CapsuleButton button(QStringLiteral("Not now"), CapsuleButton::Prominence::Quiet);
    const qreal label = QFontMetricsF(button.font()).horizontalAdvance(button.text());
    // The label's width is rounded up, so a fraction is not cut off, and 40 is the padding of both
    // sides together: a label 47.3 wide gives 48 + 40 = 88.
    EXPECT_EQ(button.sizeHint(), QSize(int(std::ceil(label)) + 40, 38));
    EXPECT_EQ(button.font().pixelSize(), 14);
}

TEST(CapsuleButton, prominentIsYellowAndQuietIsAFaintTextFill)
{
    struct Case
    {
        const char *name;
        bool prominent;
        QColor fill;
    };
    // The quiet fill derives from the text colour of the button's palette, so it is read from a
    // probe rather than fixed here.
    CapsuleButton probe(QString(), CapsuleButton::Prominence::Quiet);
    QColor quiet = probe.palette().color(QPalette::WindowText);
    quiet.setAlphaF(0.1f);
    const Case cases[] = {
        {"prominent", true, Brand::yellow()},
        {"quiet", false, quiet},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CapsuleButton button(QStringLiteral("Start"),
                             c.prominent ? CapsuleButton::Prominence::Prominent
                                         : CapsuleButton::Prominence::Quiet);
        const QImage image = render({120, 38},
                                    [&](QPainter &p, const QRectF &r) { button.paint(p, r); });
        EXPECT_EQ(inkBounds(image), QRect(0, 0, 120, 38));
        EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << "the corners are round";
        // At half height x 12 is well inside the capsule yet still left of the label.
        EXPECT_TRUE(near(colorAt(image, 12, 19), c.fill, 3))
            << colorAt(image, 12, 19).name(QColor::HexArgb).toStdString();
    }
}

TEST(CapsuleButton, pressSpringDipsPastTheTargetThenSettles)
{
    // Scale over time for press (1 → 0.96) and release (0.96 → 1).
    const Spring spring = CapsuleButton::PressSpring;
    // Progress runs from 0 to 1, which takes the scale from 1 to 0.96; progress above 1 takes it
    // below 0.96.
    const auto pressScale = [&](double t) { return 1 + (0.96 - 1) * spring.progress(t); };
    EXPECT_DOUBLE_EQ(pressScale(0), 1);

    // The low point is sampled every millisecond for a second. It is expected at 0.96 - 0.04 ×
    // 0.046, about 0.9582.
    double lowest = 1;
    for (double t = 0; t < 1; t += 0.001)
        lowest = std::min(lowest, pressScale(t));
    // A damping fraction of 0.7 overshoots by about 4.6 % of the travel.
    EXPECT_NEAR(lowest, 0.96 - 0.04 * std::exp(-0.7 * M_PI / std::sqrt(1 - 0.49)), 1e-4);

    // From the settling time on, the scale must stay within a thousandth of the travel, 0.00004,
    // of its target.
    const double settled = spring.settlingSeconds();
    EXPECT_GT(settled, 0.2);
    EXPECT_LT(settled, 1);
    for (double t = settled; t < settled + 1; t += 0.01)
        EXPECT_NEAR(pressScale(t), 0.96, 0.04 * 1e-3);
}

TEST(CapsuleButton, releaseReturnsToFullSize)
{
    CapsuleButton button(QStringLiteral("Start"), CapsuleButton::Prominence::Prominent);
    button.show();
    const auto animation = button.findChild<QVariantAnimation *>();
    ASSERT_NE(animation, nullptr);

    // The same animation object serves press and release, and its duration is read again after
    // each signal.
    emit button.pressed();
    animation->setCurrentTime(animation->duration());
    EXPECT_NEAR(button.pressScale(), 0.96, 1e-4);

    emit button.released();
    animation->setCurrentTime(animation->duration() / 4);
    EXPECT_GT(button.pressScale(), 0.96);
    animation->setCurrentTime(animation->duration());
    EXPECT_NEAR(button.pressScale(), 1, 1e-4);
}

TEST(CapsuleButton, aNewProminenceBringsItsSize)
{
    CapsuleButton button(QStringLiteral("Start"), CapsuleButton::Prominence::Main);
    EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    // What depends on the prominence must change with it: the height from 30 to 38, the width from
    // stretching to fixed.
    button.setProminence(CapsuleButton::Prominence::Quiet);
    EXPECT_EQ(button.sizeHint().height(), 38);
    EXPECT_EQ(button.font().pixelSize(), 14);
    EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}
