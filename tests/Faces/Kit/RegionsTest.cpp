/*
 * Checks the region helpers against plain reference results, mostly built by uniting rectangles
 * one by one with QRegion. Regions are compared by their pixels, since the helpers may divide the
 * same area differently. The input comes from generators with fixed seeds, so a failure repeats on
 * the next run. Where a result must also be economical, its rectangle count or its area is limited
 * as well.
 */
#include "Faces/Kit/Regions.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Scattered small rectangles, some touching or overlapping, some over the
// edges of a 300 × 200 area and one far off it.
QList<QRect> scattered(quint32 seed, int count)
{
    QRandomGenerator random(seed);
    QList<QRect> rects;
    // The upper limits are exclusive: sides are 1 to 13 and left edges -20 to 299, so some
    // rectangles cross each edge of the area.
    for (int i = 0; i < count; ++i)
        rects.append(QRect(random.bounded(-20, 300),
                           random.bounded(-20, 200),
                           random.bounded(1, 14),
                           random.bounded(1, 14)));
    // Added outside the loop, so a count of 0 still gives one rectangle.
    rects.append(QRect(5000, -4000, 3, 3));
    return rects;
}

QRegion naive(const QList<QRect> &rects)
{
    QRegion region;
    for (const QRect &rect : rects)
        region += rect;
    return region;
}

bool samePixels(const QRegion &a, const QRegion &b)
{
    // The exclusive or keeps the pixels that only one region has, so it is empty when both cover
    // the same ones, however they are split.
    return (a ^ b).isEmpty();
}

TEST(RegionsTest, grownIsEveryRectangleGrownUnited)
{
    for (const int margin : {0, 1, 2, 3, 6}) {
        for (const int count : {0, 1, 40, 400}) {
            // Packs both loop values into one number: margin 3 with count 40 shows as 3040.
            SCOPED_TRACE(margin * 1000 + count);
            const QRegion region = naive(scattered(7 + count, count));
            QList<QRect> grownRects;
            for (const QRect &rect : region)
                grownRects.append(rect.adjusted(-margin, -margin, margin, margin));
            const QRegion grown = Regions::grown(region, margin);
            EXPECT_TRUE(samePixels(grown, naive(grownRects)));
            // Still a region its operations work on.
            EXPECT_TRUE(samePixels(grown & QRect(0, 0, 100, 100),
                                   naive(grownRects) & QRect(0, 0, 100, 100)));
        }
    }
}

TEST(RegionsTest, clipCutsTheRegionToARectangle)
{
    const QRegion region = naive(scattered(5, 400));
    const QRect cuts[] = {
        QRect(0, 0, 300, 200),    // the whole area
        QRect(40, 60, 90, 3),     // a thin band through the middle
        QRect(-30, -30, 20, 300), // over the left edge
        QRect(100, 500, 50, 50),  // below everything
        QRect(),                  // nothing
    };
    QList<QRect> parts{QRect(1, 1, 1, 1)}; // left from before: replaced
    for (const QRect &cut : cuts) {
        SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4")
                         .arg(cut.x())
                         .arg(cut.y())
                         .arg(cut.width())
                         .arg(cut.height())
                         .toStdString());
        // The list is reused from cut to cut, so pieces left from the cut before would fail the
        // checks below.
        Regions::clip(region, cut, parts);
        QRegion united;
        int area = 0;
        for (const QRect &part : parts) {
            EXPECT_TRUE(cut.contains(part));
            united += part;
            // Uniting hides an overlap, but adding up areas does not: the same 5 by 2 part given
            // twice unites to 10 pixels and sums to 20.
            area += part.width() * part.height();
        }
        EXPECT_TRUE(samePixels(united, region & cut));
        // No pixel twice.
        int expected = 0;
        for (const QRect &rect : region &cut)
            expected += rect.width() * rect.height();
        EXPECT_EQ(area, expected);
    }
}

TEST(RegionsTest, tilesCoverTheMarkedRectanglesOutToWholeTiles)
{
    struct Case
    {
        const char *name;
        QRect bounds;
        int side;
    };
    const Case cases[] = {
        {"tiles of four", QRect(0, 0, 300, 200), 4},
        {"bounds off the tile grid and below zero", QRect(-18, -13, 301, 207), 4},
        {"tiles of one pixel", QRect(0, 0, 300, 200), 1},
        {"tiles of seven", QRect(-30, -30, 340, 240), 7},
    };
    const QList<QRect> rects = scattered(11, 300);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The tile grid starts at 0, not at the corner of the bounds, which is why the expected
        // rectangles below are worked out from multiples of the side.
        Regions::Tiles tiles(c.bounds, c.side);
        QList<QRect> expected;
        for (const QRect &rect : rects) {
            tiles.mark(rect);
            // Out to whole tiles, through the floor of negative coordinates.
            const auto down = [&](int v) {
                // Integer division rounds toward zero, so negative values need their own branch.
                // With a side of 4, -13 gives -(16 / 4) * 4 = -16, where plain division would give
                // -12, a tile too far right.
                return v >= 0 ? v / c.side * c.side : -((-v + c.side - 1) / c.side) * c.side;
            };
            // Both edges go out to their tiles: with a side of 4, columns 5 to 9 become 4 to 11.
            const QRect whole(QPoint(down(rect.left()), down(rect.top())),
                              QPoint(down(rect.right()) + c.side - 1,
                                     down(rect.bottom()) + c.side - 1));
            // The bounds are widened in the same way before they cut, so a tile they only touch is
            // kept whole: columns -18 to 282 become -20 to 283.
            const QRect kept(QPoint(down(c.bounds.left()), down(c.bounds.top())),
                             QPoint(down(c.bounds.right()) + c.side - 1,
                                    down(c.bounds.bottom()) + c.side - 1));
            expected.append(whole & kept);
        }
        const QRegion region = tiles.region();
        EXPECT_TRUE(samePixels(region, naive(expected)));
        // Rows that run alike are joined into one band.
        EXPECT_LE(region.rectCount(), naive(expected).rectCount() * 2);
        // Uniting with another rectangle also shows that the region is well enough formed for
        // QRegion to go on working with it.
        EXPECT_TRUE(samePixels(region + QRect(10, 10, 5, 5), naive(expected) + QRect(10, 10, 5, 5)));
    }
    EXPECT_TRUE(Regions::Tiles(QRect(0, 0, 100, 100), 4).region().isEmpty());
    Regions::Tiles none(QRect(), 4);
    // Empty bounds have no tiles, so this mark has nowhere to go and must leave no trace.
    none.mark(QRect(0, 0, 10, 10));
    EXPECT_TRUE(none.region().isEmpty());
}

TEST(RegionsTest, differingBoundsEveryPixelThatDiffers)
{
    QImage frame(40, 30, QImage::Format_RGB32);
    frame.fill(Qt::black);
    struct Case
    {
        const char *what;
        QList<QPoint> changed;
        QRect expected;
    };
    // In the case with crossed columns, the left edge comes from the lower point and the top from
    // the upper one, so neither the first nor the last differing row gives the answer alone.
    const QList<Case> cases = {
        {"alike", {}, {}},
        {"one pixel", {{7, 3}}, QRect(7, 3, 1, 1)},
        {"the corners", {{0, 0}, {39, 29}}, QRect(0, 0, 40, 30)},
        {"two rows apart, columns crossed", {{30, 5}, {2, 20}}, QRect(QPoint(2, 5), QPoint(30, 20))},
        {"the last column", {{39, 10}}, QRect(39, 10, 1, 1)},
    };
    for (const Case &c : cases) {
        // A fresh copy for each case keeps the frame black for the next.
        QImage other = frame.copy();
        for (const QPoint &at : c.changed)
            other.setPixel(at, 0xff102030);
        EXPECT_EQ(Regions::differing(frame, other), c.expected) << c.what;
    }
    // An empty result therefore means either alike or not comparable, and a caller who needs to
    // know which has to compare the sizes.
    EXPECT_TRUE(Regions::differing(frame, frame.copy(0, 0, 20, 30)).isEmpty()) << "sizes differ";
}

TEST(RegionsTest, fewerCoversTheRegionInAtMostSoManyRectangles)
{
    // Dust over a screen: two-pixel squares in two clouds far apart.
    QRandomGenerator random(3);
    QList<QRect> dust;
    for (int i = 0; i < 1500; ++i) {
        // Odd rounds go to the upper left cloud and even ones to the lower right. With offsets up
        // to 299 and 119 and squares of 2, each cloud fits in 301 by 121 pixels.
        const QPoint cloud = i % 2 ? QPoint(100, 80) : QPoint(1500, 900);
        dust.append(QRect(cloud + QPoint(random.bounded(300), random.bounded(120)), QSize(2, 2)));
    }
    struct Case
    {
        const char *name;
        QRegion region;
        int most;
    };
    const Case cases[] = {
        {"nothing", QRegion(), 8},
        {"one rectangle", QRegion(10, 10, 40, 30), 1},
        {"few enough already", naive(scattered(4, 5)), 24},
        {"scattered, one far off", naive(scattered(9, 400)), 24},
        {"scattered into one", naive(scattered(9, 400)), 1},
        {"dust in two clouds", naive(dust), 24},
        {"dust into four", naive(dust), 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRegion fewer = Regions::fewer(c.region, c.most, 4096);
        // The result may cover more than the region, but must not lose a pixel of it.
        EXPECT_TRUE((c.region - fewer).isEmpty());
        // A region already within the limit has to keep its exact pixels, with nothing added by
        // merging.
        if (c.region.rectCount() <= c.most) {
            EXPECT_TRUE(samePixels(fewer, c.region));
        }
        EXPECT_LE(fewer.rectCount(), std::max(c.most, 1));
        // A region its operations work on, the same pixels as its rectangles.
        QList<QRect> rects(fewer.begin(), fewer.end());
        EXPECT_TRUE(samePixels(fewer, naive(rects)));
        EXPECT_TRUE(samePixels(fewer & QRect(0, 0, 150, 150), naive(rects) & QRect(0, 0, 150, 150)));
    }
    // The clouds stay apart: the screen between them is not sent.
    const QRegion clouds = Regions::fewer(naive(dust), 24, 4096);
    EXPECT_TRUE(clouds.rectCount() >= 2);
    // This rectangle lies in the gap, as the first cloud ends by (400, 200) and the second starts
    // at (1500, 900). One rectangle around both would cross it.
    EXPECT_FALSE(clouds.intersects(QRect(500, 300, 900, 500)));
    qint64 area = 0;
    for (const QRect &rect : clouds)
        area += qint64(rect.width()) * rect.height();
    // Allows a little more than two full clouds, 80600 pixels, while one rectangle around both
    // could take about 1.6 million.
    EXPECT_LT(area, 2 * 310 * 130);
}

} // namespace

TEST(RegionsTest, inkTilesHoldEveryPixelThatIsNotClear)
{
    QImage image(70, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    struct Case
    {
        const char *what;
        QList<QPoint> inked;
        QRect within;
        qreal ratio;
        QRegion expected;
    };
    // Tiles are 16 image pixels wide and start at 0, so pixel (17, 3) marks the tile at (16, 0). A
    // tile at the edge keeps its full size and reaches past the 70 by 40 image. At ratio 2, pixel
    // (40, 20) lies in the tile at (32, 16), which is halved to (16, 8) with a side of 8.
    const QList<Case> cases = {
        {"clear", {}, image.rect(), 1, {}},
        {"one pixel", {{17, 3}}, image.rect(), 1, QRegion(16, 0, 16, 16)},
        {"the last partial tile, out to a whole one",
         {{69, 39}},
         image.rect(),
         1,
         QRegion(64, 32, 16, 16)},
        {"two tiles apart",
         {{0, 0}, {40, 20}},
         image.rect(),
         1,
         QRegion(0, 0, 16, 16) + QRegion(32, 16, 16, 16)},
        {"outside where it looks",
         {{0, 0}, {40, 20}},
         QRect(30, 10, 30, 20),
         1,
         QRegion(32, 16, 16, 16)},
        {"in points at twice the pixels", {{40, 20}}, image.rect(), 2, QRegion(16, 8, 8, 8)},
    };
    for (const Case &c : cases) {
        // The colour set below has an alpha of 1 out of 255 and no colour, so even the faintest
        // pixel has to count as ink.
        QImage inked = image.copy();
        for (const QPoint &at : c.inked)
            inked.setPixel(at, 0x01000000);
        const QRegion tiles = Regions::inkTiles(inked, c.within, 16, c.ratio);
        EXPECT_TRUE(samePixels(tiles, c.expected)) << c.what;
    }
}
