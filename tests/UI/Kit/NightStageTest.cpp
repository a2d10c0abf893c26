/*
 * Pins down the night sky: the star list comes from a fixed number sequence, and painting puts
 * those stars over a vertical gradient with a warm glow at the bottom middle. The star values are
 * checked first as plain data from stars(). The pixel test then uses the same list to find the
 * stars and to keep its sky samples away from them.
 */
#include "UI/Kit/NightStage.h"

#include "UI/Kit/BrandShapes.h"
#include "UI/Render.h"

#include <gtest/gtest.h>

TEST(NightStage, starsFollowTheFixedSequence)
{
    // The generator's first eight values from seed 7.
    const double v[] = {0.4932122668251395,
                        0.9556595380418003,
                        0.9065758218057454,
                        0.2727465112693608,
                        0.2663794648833573,
                        0.13842117926105857,
                        0.40288542583584785,
                        0.3220586869865656};
    const QList<NightStage::Star> stars = NightStage::stars({1000, 500});
    ASSERT_EQ(stars.size(), 46);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Each star uses four draws in the order x, y, diameter, opacity, so eight values cover
        // two stars. Star 0 gets x = 493.2, y = 0.9557 * 400 = 382.3, diameter 2 * (0.9066 + 0.5)
        // = 2.81 and opacity 0.15 + 0.45 * 0.2727 = 0.273. Changing the order of the draws would
        // move the whole sky.
        const double *draw = v + 4 * i;
        const double diameter = 2 * (draw[2] + 0.5);
        EXPECT_DOUBLE_EQ(stars[i].rect.x(), draw[0] * 1000);
        EXPECT_DOUBLE_EQ(stars[i].rect.y(), draw[1] * 500 * 0.8);
        EXPECT_DOUBLE_EQ(stars[i].rect.width(), diameter);
        EXPECT_DOUBLE_EQ(stars[i].rect.height(), diameter);
        EXPECT_DOUBLE_EQ(stars[i].opacity, 0.15 + 0.45 * draw[3]);
    }
    for (const NightStage::Star &star : stars) {
        EXPECT_LT(star.rect.y(), 400) << "a star begins in the bottom fifth";
        EXPECT_GE(star.rect.width(), 1);
        EXPECT_LT(star.rect.width(), 3);
        EXPECT_GE(star.opacity, 0.15);
        EXPECT_LT(star.opacity, 0.6);
    }
}

TEST(NightStage, skyIsIdenticalOnEveryDraw)
{
    // Two separate objects are drawn, so a sky seeded per instance would fail here even if one
    // object repeated itself.
    const NightStage first;
    const NightStage second;
    const QImage a = render({640, 400}, [&](QPainter &p, const QRectF &r) { first.paint(p, r); });
    const QImage b = render({640, 400}, [&](QPainter &p, const QRectF &r) { second.paint(p, r); });
    EXPECT_EQ(a, b);
}

TEST(NightStage, gradientStarsAndGlowAtTheirPlaces)
{
    const NightStage stage;
    const QSize size(1000, 500);
    const QImage image = render(size, [&](QPainter &p, const QRectF &r) { stage.paint(p, r); });
    EXPECT_EQ(inkBounds(image), QRect(QPoint(), size));

    // Top: the deep blue; bottom corners, beyond the glow: navy.
    const QList<NightStage::Star> stars = NightStage::stars(size);
    const auto starAt = [&](QPoint p) {
        // The star's rect is widened by a pixel on each side so that a soft edge does not count as
        // plain sky.
        for (const NightStage::Star &s : stars)
            if (s.rect.adjusted(-1, -1, 1, 1).contains(p))
                return true;
        return false;
    };
    for (const QPoint p : {QPoint(3, 0), QPoint(500, 0), QPoint(997, 0)}) {
        if (!starAt(p)) {
            EXPECT_TRUE(near(colorAt(image, p.x(), p.y()), NightStage::skyTop(), 2));
        }
    }
    EXPECT_TRUE(near(colorAt(image, 0, 499), Brand::navy(), 2));
    EXPECT_TRUE(near(colorAt(image, 999, 499), Brand::navy(), 2));
    // Bottom middle: navy warmed by 22 % of the yellow.
    EXPECT_TRUE(near(colorAt(image, 500, 499), Brand::mix(Brand::navy(), Brand::yellow(), 0.22), 3))
        << colorAt(image, 500, 499).name().toStdString();

    // Every star is brighter than the sky around it.
    for (const NightStage::Star &s : stars) {
        const QPoint centre(int(s.rect.center().x()), int(s.rect.center().y()));
        // Six pixels up is clear of the star itself: its diameter is below 3, so its radius plus
        // the one-pixel margin stays under 2.5. The sample is skipped if it falls on another star
        // or above the image.
        const QPoint beside = centre + QPoint(0, -6);
        if (starAt(beside) || beside.y() < 0)
            continue;
        EXPECT_GT(colorAt(image, centre.x(), centre.y()).lightness(),
                  colorAt(image, beside.x(), beside.y()).lightness() + 3);
    }
}
