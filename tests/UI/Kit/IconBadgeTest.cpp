#include "UI/Kit/IconBadge.h"

#include "UI/Kit/BrandShapes.h"
#include "UI/Render.h"

#include <gtest/gtest.h>

static QRect yellowBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(colorAt(image, x, y), Brand::yellow(), 12))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST(IconBadge, navyTileWithTheSymbolInYellowInItsMiddle)
{
    IconBadge badge(QStringLiteral("flame.fill"), 100);
    EXPECT_EQ(badge.sizeHint(), QSize(100, 100));
    const QImage image = render({100, 100},
                                [&](QPainter &p, const QRectF &r) { badge.paint(p, r); });

    EXPECT_EQ(inkBounds(image), QRect(0, 0, 100, 100));
    // Corners of radius 26 leave the bounding corner empty.
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    // Beside the symbol: the navy gradient, lighter toward the top.
    EXPECT_TRUE(near(colorAt(image, 12, 62), Brand::mix(Brand::navy(), Qt::white, 0.045), 3))
        << colorAt(image, 12, 62).name().toStdString();

    // The symbol sits in a centred box of 0.46 × the side.
    const QRect symbol = yellowBounds(image);
    ASSERT_FALSE(symbol.isEmpty()) << "no yellow symbol";
    EXPECT_TRUE(QRect(27, 27, 46, 46).contains(symbol));
    EXPECT_GE(qMax(symbol.width(), symbol.height()), 30); // the icon set leaves a margin
}

TEST(IconBadge, unknownSymbolLeavesTheTileAlone)
{
    IconBadge badge(QStringLiteral("no.such.symbol"), 64);
    const QImage image = render({64, 64}, [&](QPainter &p, const QRectF &r) { badge.paint(p, r); });
    EXPECT_TRUE(yellowBounds(image).isEmpty());
    EXPECT_TRUE(near(colorAt(image, 32, 32), Brand::mix(Brand::navy(), Qt::white, 0.06), 3));
}
