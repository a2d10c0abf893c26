/*
 * Checks the pill button's size, its two fills and the spring that shrinks it while pressed. The
 * spring is tested first as a plain function of time and then through the button, whose pressed
 * and released signals start an animation that the test moves by hand.
 */
#include "UI/Kit/PillButtonStyle.h"

#include "UI/Kit/BrandShapes.h"
#include "UI/Render.h"

#include <QFontMetricsF>

#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>

TEST(PillButtonStyle, sizedToTheLabelWithPadding)
{
    PillButtonStyle button(QStringLiteral("Not now"), false);
    const qreal label = QFontMetricsF(button.font()).horizontalAdvance(button.text());
    // The label width is rounded up before 40 pixels are added, so a fractional advance is not cut
    // short.
    EXPECT_EQ(button.sizeHint(), QSize(int(std::ceil(label)) + 40, 38));
    EXPECT_EQ(button.font().pixelSize(), 14);
}

TEST(PillButtonStyle, prominentIsYellowAndQuietIsAFaintTextFill)
{
    struct Case
    {
        const char *name;
        bool prominent;
        QColor fill;
    };
    PillButtonStyle probe(QString(), false);
    // The quiet fill is derived from the palette's text colour at a tenth of its opacity, so the
    // expectation follows the palette in use.
    QColor quiet = probe.palette().color(QPalette::WindowText);
    quiet.setAlphaF(0.1f);
    const Case cases[] = {
        {"prominent", true, Brand::yellow()},
        {"quiet", false, quiet},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PillButtonStyle button(QStringLiteral("Start"), c.prominent);
        const QImage image = render({120, 38},
                                    [&](QPainter &p, const QRectF &r) { button.paint(p, r); });
        EXPECT_EQ(inkBounds(image), QRect(0, 0, 120, 38));
        EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << "the corners are round";
        EXPECT_TRUE(near(colorAt(image, 12, 19), c.fill, 3))
            << colorAt(image, 12, 19).name(QColor::HexArgb).toStdString();
    }
}

TEST(PillButtonStyle, pressSpringDipsPastTheTargetThenSettles)
{
    // Scale over time for press (1 → 0.96) and release (0.96 → 1).
    const Spring spring = PillButtonStyle::PressSpring;
    // Progress 0 gives scale 1 and progress 1 gives 0.96. Progress above 1 therefore takes the
    // scale below 0.96: the overshoot here reaches about 0.9582.
    const auto pressScale = [&](double t) { return 1 + (0.96 - 1) * spring.progress(t); };
    EXPECT_DOUBLE_EQ(pressScale(0), 1);

    double lowest = 1;
    for (double t = 0; t < 1; t += 0.001)
        lowest = std::min(lowest, pressScale(t));
    // A damping fraction of 0.7 overshoots by about 4.6 % of the travel.
    EXPECT_NEAR(lowest, 0.96 - 0.04 * std::exp(-0.7 * M_PI / std::sqrt(1 - 0.49)), 1e-4);

    const double settled = spring.settlingSeconds();
    EXPECT_GT(settled, 0.2);
    EXPECT_LT(settled, 1);
    // From the settling time on, the scale must stay within a thousandth of the 0.04 travel, which
    // is 0.00004.
    for (double t = settled; t < settled + 1; t += 0.01)
        EXPECT_NEAR(pressScale(t), 0.96, 0.04 * 1e-3);
}

TEST(PillButtonStyle, releaseReturnsToFullSize)
{
    PillButtonStyle button(QStringLiteral("Start"), true);
    button.show();
    const auto animation = button.findChild<QVariantAnimation *>();
    ASSERT_NE(animation, nullptr);

    emit button.pressed();
    // Setting the time directly jumps to the end of the animation without waiting for the event
    // loop. The duration is read again after released, since the release may run for a different
    // time.
    animation->setCurrentTime(animation->duration());
    EXPECT_NEAR(button.pressScale(), 0.96, 1e-4);

    emit button.released();
    animation->setCurrentTime(animation->duration() / 4);
    EXPECT_GT(button.pressScale(), 0.96);
    animation->setCurrentTime(animation->duration());
    EXPECT_NEAR(button.pressScale(), 1, 1e-4);
}
