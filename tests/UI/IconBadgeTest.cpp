#include "UI/IconBadge.h"

#include "UI/Brand.h"
#include "UI/Render.h"

#include <gtest/gtest.h>

TEST(IconBadge, navyTileWithAYellowSymbolInTheMiddle)
{
    struct Case
    {
        const char *name;
        QString symbol;
        QColor centre;
    };
    const Case cases[] = {
        // The test symbol is a filled square covering most of its box.
        {"known symbol", QStringLiteral("square.fill"), Brand::yellow()},
        {"unknown symbol draws only the tile",
         QStringLiteral("no.such.symbol"),
         Brand::mix(Brand::navy(), Qt::white, 0.06)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IconBadge badge(c.symbol, 64);
        EXPECT_EQ(badge.sizeHint(), QSize(64, 64));
        const QImage image = render({64, 64},
                                    [&](QPainter &p, const QRectF &r) { badge.paint(p, r); });
        EXPECT_EQ(inkBounds(image), QRect(0, 0, 64, 64));
        // Corners of radius 0.26 × 64 leave the bounding corner empty.
        EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
        EXPECT_TRUE(near(colorAt(image, 32, 32), c.centre, 3))
            << colorAt(image, 32, 32).name().toStdString();
        // Between the border and the symbol: the navy gradient, lighter toward the top.
        EXPECT_TRUE(near(colorAt(image, 8, 40), Brand::mix(Brand::navy(), Qt::white, 0.045), 3));
    }
}

TEST(IconBadge, symbolTakesNearHalfTheSide)
{
    IconBadge badge(QStringLiteral("square.fill"), 100);
    const QImage image = render({100, 100},
                                [&](QPainter &p, const QRectF &r) { badge.paint(p, r); });
    int yellowRow = 0;
    for (int x = 0; x < 100; ++x)
        yellowRow += near(colorAt(image, x, 50), Brand::yellow(), 12);
    // A 46-point box; the test square fills 20 of its 24 units.
    EXPECT_NEAR(yellowRow, 46 * 20 / 24, 2);
}
