#include "Faces/Lyrics/MoteLayer.h"

#include "Faces/Kit/Regions.h"
#include "Faces/Kit/Upscale.h"
#include "Support/Render.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {

using StardustMotes::Dot;

const QSize Stage(480, 270);
const QColor Ink(Qt::white);
const QColor Glow(255, 196, 64);

// Dots of every kind, apart from each other: squares and round dots from
// under a pixel to a dozen across, off the pixel grid, at every level, and
// some over the stage's edges.
std::vector<Dot> spread(double shift)
{
    const double sizes[] = {0.6, 1.3, 1.99, 2.0, 2.7, 4.4, 7.5, 12.2};
    std::vector<Dot> dots;
    int n = 0;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 16; ++column, ++n) {
            dots.push_back({14 + column * 29.5 + 0.37 * (n % 5) + shift,
                            16 + row * 31.25 + 0.29 * (n % 7) - shift,
                            sizes[(row + column) % 8],
                            n % StardustMotes::Levels});
        }
    }
    dots.push_back({-1.2, 40.6, 6.5, 7});
    dots.push_back({479.6, 269.1, 5, 15});
    return dots;
}

// The layer as the painter draws it, but finer: at eight times half the
// size, each square of pixels then averaged down to one pixel at half the
// size, and that scaled up. (Straight at half the size, the painter's round
// edges of a pixel or two come out up to a tenth too thin.)
QImage painted(const std::vector<Dot> &dots)
{
    constexpr int Fine = 8;
    QImage fine(Stage / 2 * Fine, QImage::Format_ARGB32_Premultiplied);
    fine.fill(Qt::transparent);
    {
        QPainter painter(&fine);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(Fine / 2.0, Fine / 2.0);
        StardustMotes::paint(painter, dots, Ink, Glow);
    }
    QImage half(Stage / 2, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < half.height(); ++y) {
        for (int x = 0; x < half.width(); ++x) {
            int sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < Fine; ++j) {
                for (int i = 0; i < Fine; ++i) {
                    const QRgb p = fine.pixel(x * Fine + i, y * Fine + j);
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                    sum[3] += qAlpha(p);
                }
            }
            constexpr int Count = Fine * Fine;
            half.setPixel(x,
                          y,
                          qRgba((sum[0] + Count / 2) / Count,
                                (sum[1] + Count / 2) / Count,
                                (sum[2] + Count / 2) / Count,
                                (sum[3] + Count / 2) / Count));
        }
    }
    QImage large(Stage, QImage::Format_ARGB32_Premultiplied);
    Upscale().scale(half, large);
    QImage shown(Stage, QImage::Format_RGB32);
    shown.fill(Qt::black);
    QPainter painter(&shown);
    painter.drawImage(0, 0, large);
    return shown;
}

QImage laid(const MoteLayer &layer, const QRegion &clip = {})
{
    QImage shown(Stage, QImage::Format_RGB32);
    shown.fill(Qt::black);
    QPainter painter(&shown);
    if (!clip.isEmpty())
        painter.setClipRegion(clip);
    layer.layOver(painter);
    return shown;
}

TEST(MoteLayerTest, motesCoverWhatThePainterCoversAtHalfSize)
{
    MoteLayer layer;
    // A second frame over the first: the first one's motes are gone.
    for (const double shift : {0.0, 3.6}) {
        SCOPED_TRACE(shift);
        const std::vector<Dot> dots = spread(shift);
        layer.draw(dots, Stage, Ink, Glow);
        const QImage expected = painted(dots);
        const QImage shown = laid(layer);
        // The painter's edges are still a shade thin at eight times.
        EXPECT_LE(largestDifference(shown, expected), 3);
        // Everything drawn lies in the reach.
        const QRegion reach = layer.reach();
        for (int y = 0; y < Stage.height(); ++y) {
            for (int x = 0; x < Stage.width(); ++x) {
                if (expected.pixel(x, y) != qRgb(0, 0, 0) && !reach.contains(QPoint(x, y)))
                    FAIL() << "drawn outside the reach at " << x << ", " << y;
            }
        }
        // Far less than the whole stage is reached.
        double area = 0;
        for (const QRect &rect : reach)
            area += double(rect.width()) * rect.height();
        EXPECT_LT(area, 0.35 * Stage.width() * Stage.height());
    }
}

TEST(MoteLayerTest, layingOverKeepsToTheClipAndTheCorner)
{
    MoteLayer layer;
    const std::vector<Dot> dots = spread(0);
    layer.draw(dots, Stage, Ink, Glow);
    const QImage whole = laid(layer);
    // Two blocks; and many small pieces in bands, several to a band and
    // cutting the layer's runs at odd places.
    QList<QRect> pieces;
    for (int y = 3; y < Stage.height(); y += 13) {
        for (int x = (y * 7) % 11; x < Stage.width(); x += 17)
            pieces.append(QRect(x, y, 5 + (x + y) % 9, 3 + (x * y) % 8));
    }
    const QRegion clips[] = {QRegion(QRect(40, 30, 200, 120)) + QRect(300, 200, 90, 60),
                             Regions::united(pieces)};
    for (const QRegion &clip : clips) {
        SCOPED_TRACE(clip.rectCount());
        const QImage clipped = laid(layer, clip);
        QImage inside(Stage, QImage::Format_Mono);
        inside.fill(0);
        for (const QRect &rect : clip) {
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x)
                    inside.setPixel(x, y, 1);
            }
        }
        for (int y = 0; y < Stage.height(); ++y) {
            for (int x = 0; x < Stage.width(); ++x) {
                const QRgb want = inside.pixelIndex(x, y) ? whole.pixel(x, y) : qRgb(0, 0, 0);
                if (clipped.pixel(x, y) != want)
                    FAIL() << "at " << x << ", " << y;
            }
        }
    }
    // Moved by whole pixels, the same picture moves.
    QImage moved(Stage, QImage::Format_RGB32);
    moved.fill(Qt::black);
    {
        QPainter painter(&moved);
        painter.translate(-8, -6);
        layer.layOver(painter);
    }
    EXPECT_EQ(moved.copy(0, 0, 400, 200), whole.copy(8, 6, 400, 200));
}

// Where two frames' dots may differ covers every pixel their layers differ
// in, and leaves out the dots that stayed as they were.
void changedCoversWhereTheLaidLayersDifferFrom(const std::vector<Dot> &before)
{
    struct Case
    {
        const char *name;
        std::function<void(std::vector<Dot> &)> change;
        bool none;
    };
    const Case cases[] = {
        {"the same dots in another order",
         [](std::vector<Dot> &dots) { std::reverse(dots.begin(), dots.end()); },
         true},
        {"a dot moved a little", [](std::vector<Dot> &dots) { dots[20].x += 0.3; }, false},
        {"a dot faded", [](std::vector<Dot> &dots) { dots[37].level -= 1; }, false},
        {"a dot grew", [](std::vector<Dot> &dots) { dots[55].size += 1.5; }, false},
        {"a dot gone and one come",
         [](std::vector<Dot> &dots) {
             dots.erase(dots.begin() + 70);
             dots.push_back({233.3, 111.7, 3.1, 12});
         },
         false},
        {"the dots over the edges moved",
         [](std::vector<Dot> &dots) {
             dots[dots.size() - 1].x += 2;
             dots[dots.size() - 2].y -= 3;
         },
         false},
    };
    MoteLayer then;
    then.draw(before, Stage, Ink, Glow);
    const QImage thenShown = laid(then);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Dot> now = before;
        c.change(now);
        const QRegion changed = MoteLayer::changed(before, now);
        EXPECT_EQ(changed.isEmpty(), c.none);
        // Small: around what changed, not all the dots.
        int area = 0;
        for (const QRect &rect : changed)
            area += rect.width() * rect.height();
        EXPECT_LT(area, Stage.width() * Stage.height() / 50);
        MoteLayer layer;
        layer.draw(now, Stage, Ink, Glow);
        const QImage nowShown = laid(layer);
        int differing = 0;
        for (int y = 0; y < Stage.height(); ++y) {
            for (int x = 0; x < Stage.width(); ++x) {
                if (thenShown.pixel(x, y) == nowShown.pixel(x, y))
                    continue;
                ++differing;
                if (!changed.contains(QPoint(x, y)))
                    FAIL() << "differs outside at " << x << ", " << y;
            }
        }
        EXPECT_EQ(differing == 0, c.none);
    }
}

TEST(MoteLayerTest, changedCoversWhereTheLaidLayersDiffer)
{
    // Unnumbered, and numbered in rising order as a frame's dots come.
    for (const bool numbered : {false, true}) {
        SCOPED_TRACE(numbered);
        std::vector<Dot> before = spread(0);
        if (numbered) {
            for (std::size_t i = 0; i < before.size(); ++i)
                before[i].id = int(i);
        }
        changedCoversWhereTheLaidLayersDifferFrom(before);
    }
}

TEST(MoteLayerTest, changedFromNothingIsTheReachOfDotsOnTheStage)
{
    // Dots side by side along rows, so the marked squares run long: across
    // the stage and over the places a row of squares is split up in.
    std::vector<Dot> dots;
    for (int row = 0; row < 3; ++row) {
        for (double x = 3 + row * 1.7; x < Stage.width() - 4; x += 2.9 + row)
            dots.push_back({x, 20 + row * 60 + x / 40, 1.2 + row * 1.4, (row * 5) % 16});
    }
    // And scattered ones, none so faint or small that it leaves no pixel.
    for (const Dot &dot : spread(0)) {
        if (dot.x > 8 && dot.y > 8 && dot.x < Stage.width() - 8 && dot.y < Stage.height() - 8
            && dot.size > 1 && dot.level % StardustMotes::Shades > 1)
            dots.push_back(dot);
    }
    for (std::size_t i = 0; i < dots.size(); ++i)
        dots[i].id = int(i);
    MoteLayer layer;
    layer.draw(dots, Stage, Ink, Glow);
    // The same pixels, however split into rectangles.
    const auto alike = [](const QRegion &a, const QRegion &b) { return a.xored(b).isEmpty(); };
    EXPECT_TRUE(alike(MoteLayer::changed({}, dots), layer.reach()));
    EXPECT_TRUE(alike(MoteLayer::changed(dots, {}), layer.reach()));
    // Dots off the stage reach beyond it; on it, as the layer does.
    dots.push_back({-30.5, -12.25, 3.3, 9, int(dots.size())});
    dots.push_back({Stage.width() + 40.0, 100.0, 2.5, 3, int(dots.size())});
    const QRegion changed = MoteLayer::changed({}, dots);
    EXPECT_TRUE(changed.contains(QPoint(-31, -13)));
    EXPECT_TRUE(changed.contains(QPoint(Stage.width() + 40, 100)));
    EXPECT_TRUE(alike(changed & QRect(QPoint(), Stage), layer.reach()));
}

TEST(MoteLayerTest, noDotsLeaveNothing)
{
    MoteLayer layer;
    layer.draw(spread(0), Stage, Ink, Glow);
    layer.draw({}, Stage, Ink, Glow);
    EXPECT_TRUE(layer.reach().isEmpty());
    QImage clear(Stage / 2, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    EXPECT_EQ(layer.image(), clear);
}

} // namespace
