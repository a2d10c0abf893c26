#include "Faces/Kit/Fonts.h"
#include "Faces/Kit/SoftBlur.h"
#include "Faces/Kit/Upscale.h"
#include "Faces/Lyrics/LyricFrame.h"
#include "Faces/Lyrics/StageCredit.h"
#include "Support/Render.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

QImage ground(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 60, 90));
    return image;
}

} // namespace

// Runs of a picture kept three bytes a pixel read as the same picture in 32
// bits would, at any start and length, up to the row's last pixel.
TEST(LyricDrawing, opaqueRunsOfAThreeBytePictureMatchItsPixels)
{
    QImage picture(37, 3, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 7 % 256, (y * 90 + x) % 256, 255 - x * 5 % 256));
    }
    const QImage packed = picture.convertToFormat(QImage::Format_BGR888);
    std::vector<std::uint32_t> room;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            for (int count = 1; x + count <= picture.width(); ++count) {
                SCOPED_TRACE(testing::Message() << "row " << y << " from " << x << ", " << count);
                const auto *expected = reinterpret_cast<const std::uint32_t *>(
                                           picture.constScanLine(y))
                                       + x;
                const std::uint32_t *run = LyricDrawing::opaqueRun(packed, x, y, count, room);
                std::vector<std::uint32_t> copied(std::size_t(count) + 1, 0x12345678u);
                LyricDrawing::copyOpaqueRun(packed, x, y, count, copied.data());
                ASSERT_TRUE(std::equal(expected, expected + count, run));
                ASSERT_TRUE(std::equal(expected, expected + count, copied.data()));
                ASSERT_EQ(copied.back(), 0x12345678u) << "nothing past the run";
            }
        }
    }
}

TEST(LyricDrawing, drawnReachCoversNeighboursAndJoinsNearRuns)
{
    QImage layer(40, 24, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    layer.setPixelColor(3, 1, Qt::white);
    layer.setPixelColor(9, 6, QColor(0, 0, 0, 1)); // barely there still counts
    layer.setPixelColor(30, 2, Qt::white);         // far from the others: a run of its own
    layer.setPixelColor(15, 20, Qt::white);
    const QList<QRect> reach = LyricDrawing::drawnReach(layer, 8, 4);
    const QList<QRect> expected{
        QRect(QPoint(2, 0), QPoint(10, 7)), // 3 and 9, 5 apart: joined
        QRect(QPoint(29, 0), QPoint(31, 7)),
        // The bands above and below, as neighbours; their runs come close.
        QRect(QPoint(2, 8), QPoint(16, 15)),
        QRect(QPoint(29, 8), QPoint(31, 15)),
        QRect(QPoint(14, 16), QPoint(16, 23)),
    };
    EXPECT_EQ(reach, expected);
    EXPECT_EQ(LyricDrawing::drawnBounds(layer), QRect(QPoint(3, 1), QPoint(30, 20)));
}

// Where two layers differ, looked for only where either may be drawn on,
// is where they differ: pixels that changed colour alone count too.
TEST(LyricDrawing, changedReachInsideTheDrawnPartsFindsEveryChange)
{
    QImage before(40, 24, QImage::Format_ARGB32_Premultiplied);
    before.fill(Qt::transparent);
    before.setPixelColor(5, 3, Qt::white);
    before.setPixelColor(20, 10, QColor(200, 0, 0));
    QImage after = before;
    after.setPixelColor(5, 3, Qt::transparent);             // gone
    after.setPixelColor(20, 10, QColor(0, 200, 0));         // another colour
    after.setPixelColor(33, 18, QColor(255, 255, 255, 40)); // new
    const QRect within = QRect(QPoint(5, 3), QPoint(33, 18));
    const QList<QRect> whole = LyricDrawing::changedReach(after, before, 2, 4);
    EXPECT_EQ(LyricDrawing::changedReach(after, before, 2, 4, within), whole);
    EXPECT_EQ(whole.size(), 9); // three changes, each in its band and the two beside it
    EXPECT_TRUE(LyricDrawing::changedReach(before, before, 2, 4, within).isEmpty());
}

// Laying a small layer over in bands looks like one smooth scaled draw of
// it: nothing doubled where bands meet, nothing cut off next to a band,
// nothing left over from the frame before.
TEST(LyricDrawing, scaledLayerMatchesOneSmoothDraw)
{
    struct Case
    {
        const char *name;
        QList<QRectF> blobs; // in layer pixels
    };
    const QList<Case> cases{
        {"a glow across many bands", {QRectF(20, 10, 60, 40)}},
        {"apart, in a corner and the middle", {QRectF(2, 50, 8, 8), QRectF(40, 20, 30, 10)}},
        {"ending on a band's last row", {QRectF(30, 8, 10, 8)}},
        {"scattered dots", {QRectF(5, 5, 1, 1), QRectF(17, 5, 1, 1), QRectF(60, 33, 2, 1)}},
        {"starting on a band's first row", {QRectF(30, 16, 10, 3)}},
        {"at the layer's edges", {QRectF(0, 0, 4, 4), QRectF(96, 56, 4, 4)}},
    };
    // One kept layer for every case, as for the frames of a stage.
    LyricDrawing::ScaledLayer scaled;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage layer(100, 60, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter painter(&layer);
            painter.setRenderHint(QPainter::Antialiasing);
            for (const QRectF &blob : c.blobs)
                painter.fillRect(blob, QColor(255, 220, 120, 150));
        }
        QImage expected = ground(layer.size() * 4);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(QPointF(), QSizeF(expected.size())), layer);
        }
        QImage banded = ground(layer.size() * 4);
        {
            QPainter painter(&banded);
            scaled.prepare(layer, 4);
            scaled.layOver(painter, layer, 4);
        }
        EXPECT_LE(largestDifference(banded, expected), 3);

        // Clipped to bands four rows high that do not line up, as motes'
        // squares cut a repaint, and laid onto a picture under it: inside
        // the clip the same as over that picture, outside it untouched.
        QRegion clip;
        for (int y = 0, i = 0; y < expected.height(); y += 4, ++i)
            clip += QRect(i % 3, y, expected.width() - 2 * (i % 2), 4);
        clip -= QRect(150, 90, 9, 9);
        QImage fused(expected.size(), QImage::Format_RGB32);
        fused.fill(Qt::red);
        const QImage under = ground(expected.size());
        {
            QPainter painter(&fused);
            painter.setClipRegion(clip);
            scaled.layOver(painter, layer, 4, &under);
        }
        QRegion written;
        for (const QRect &area : scaled.written())
            written += area;
        QImage wanted(expected.size(), QImage::Format_RGB32);
        wanted.fill(Qt::red);
        {
            QPainter painter(&wanted);
            painter.setClipRegion(clip & written);
            painter.drawImage(0, 0, expected);
        }
        EXPECT_LE(largestDifference(fused, wanted), 3);
    }
}

namespace {

// A word filled straight from its outline, for comparing kept copies with.
QImage directWord(
    const Glyphs::Word &word, QSize size, QPointF centre, double em, QBrush brush, double opacity)
{
    QImage image = ground(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity);
    painter.translate(centre);
    painter.scale(em, em);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawPath(word.path);
    return image;
}

qint64 lightSum(const QImage &image)
{
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            sum += qRed(image.pixel(x, y)) + qGreen(image.pixel(x, y)) + qBlue(image.pixel(x, y));
    }
    return sum;
}

} // namespace

// A blurred layer looks as the whole layer blurred channel by channel and
// laid over, whether it holds one colour (blurred by its coverage alone) or
// several.
TEST(LyricDrawing, blurredLayersMatchBlurringEveryChannel)
{
    struct Case
    {
        const char *name;
        QList<std::pair<QRectF, QColor>> fills;
        double opacity;
    };
    const QList<Case> cases{
        {"white, at full strength", {{QRectF(30, 20, 40, 12), Qt::white}}, 1},
        {"one colour, faint, apart",
         {{QRectF(12, 10, 20, 8), QColor(230, 120, 40)},
          {QRectF(70, 40, 18, 9), QColor(230, 120, 40)}},
         0.45},
        {"two colours",
         {{QRectF(20, 20, 30, 10), QColor(230, 120, 40)},
          {QRectF(55, 24, 20, 14), QColor(40, 200, 250)}},
         0.8},
    };
    constexpr double Radius = 6;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto draw = [&](QPainter &painter) {
            painter.setOpacity(c.opacity);
            for (const auto &[rect, colour] : c.fills)
                painter.fillRect(rect, colour);
        };
        QImage layer(120, 70, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter painter(&layer);
            painter.setRenderHint(QPainter::Antialiasing);
            draw(painter);
        }
        SoftBlur::apply(layer, Radius);
        QImage expected = ground(layer.size());
        QPainter(&expected).drawImage(0, 0, layer);
        QImage actual = ground(layer.size());
        {
            QPainter painter(&actual);
            LyricDrawing::blurred(painter, Radius, draw);
        }
        EXPECT_LE(largestDifference(actual, expected), 2);
        EXPECT_GT(lightSum(actual), lightSum(ground(layer.size())));
    }
}

// Words are laid over from kept copies once seen; a copy lands where the
// word falls, at its size and in its colour, whether the word stands still
// or keeps growing.
TEST(LyricDrawing, keptWordCopiesMatchFilledOutlines)
{
    Fonts::registerAll();
    const Glyphs::Word word = Glyphs::word(QStringLiteral("harbour"), ClockFont::Standard, false);
    struct Case
    {
        const char *name;
        QPointF centre;
        double em;
        double grow; // per draw
        QColor ink;
        double opacity;
        bool wipe = false; // the colour fading out across the word
    };
    const QList<Case> cases{
        {"standing still", QPointF(200.3, 80.6), 61.7, 1, Qt::white, 1},
        {"standing still, faded and tinted", QPointF(190.75, 70.1), 48.2, 1, QColor(255, 90, 40), 0.5},
        {"growing", QPointF(201.1, 79.4), 55.3, 1.013, Qt::white, 1},
        {"shrinking, see-through colour",
         QPointF(199.9, 80.2),
         70.9,
         0.981,
         QColor(255, 255, 255, 128),
         1},
        {"wiped while standing still",
         QPointF(200.6, 80.2),
         58.1,
         1,
         QColor(255, 230, 200),
         0.8,
         true},
        {"wiped while growing", QPointF(200.2, 80.9), 52.4, 1.02, Qt::white, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QBrush brush(c.ink);
        if (c.wipe) {
            QLinearGradient wipe(QPointF(-0.4, 0), QPointF(0.6, 0));
            wipe.setColorAt(0, c.ink);
            QColor clear = c.ink;
            clear.setAlpha(0);
            wipe.setColorAt(1, clear);
            brush = QBrush(wipe);
        }
        double em = c.em;
        for (int draw = 0; draw < 4; ++draw, em *= c.grow) {
            SCOPED_TRACE(draw);
            QImage copied = ground({400, 160});
            {
                QPainter painter(&copied);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setOpacity(c.opacity);
                painter.setBrush(brush);
                LyricDrawing::fillWord(painter, word, c.centre, em);
            }
            const QImage expected = directWord(word, {400, 160}, c.centre, em, brush, c.opacity);
            // A quarter pixel off at most: edges change, the word does not.
            EXPECT_LE(largestDifference(copied, expected), 110);
            const double base = double(lightSum(ground({400, 160})));
            const double lit = double(lightSum(expected)) - base;
            EXPECT_NEAR(double(lightSum(copied)) - base, lit, 0.03 * lit);
        }
    }
    EXPECT_GT(LyricDrawing::wordCopyCount(), 0);
    EXPECT_LE(LyricDrawing::wordCopyBytes(), qint64(1) << 20);
}

// A copy is the word's coverage alone: a word filled in one colour and then
// in another at the same place is laid from one copy, in each colour.
TEST(LyricDrawing, oneWordCopyServesEveryColour)
{
    Fonts::registerAll();
    LyricDrawing::forgetCopies();
    const Glyphs::Word word = Glyphs::word(QStringLiteral("lantern"), ClockFont::Standard, false);
    const QPointF centre(200.4, 80.3);
    const double em = 57.5;
    int copies = 0;
    for (const QColor &ink : {QColor(Qt::white), QColor(255, 196, 64), QColor(90, 200, 255)}) {
        SCOPED_TRACE(ink.name().toStdString());
        // Asked for at one place a few frames running, the word stands still.
        for (int frame = 0; frame < 4; ++frame) {
            QImage copied = ground({400, 160});
            {
                QPainter painter(&copied);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setBrush(ink);
                LyricDrawing::fillWord(painter, word, centre, em);
            }
            const QImage expected = directWord(word, {400, 160}, centre, em, QBrush(ink), 1);
            EXPECT_LE(largestDifference(copied, expected), 110);
            const double base = double(lightSum(ground({400, 160})));
            const double lit = double(lightSum(expected)) - base;
            EXPECT_NEAR(double(lightSum(copied)) - base, lit, 0.03 * lit);
        }
        if (copies == 0)
            copies = LyricDrawing::wordCopyCount();
        EXPECT_EQ(LyricDrawing::wordCopyCount(), copies);
    }
    EXPECT_GT(copies, 0);
    // A byte a pixel.
    const QRectF box = word.bounds;
    EXPECT_LE(LyricDrawing::wordCopyBytes(),
              qint64(copies) * qint64(std::ceil(box.width() * em + 8))
                  * qint64(std::ceil(box.height() * em + 8)));
}

// A growing or shrinking word is scaled from its kept copy straight into a
// window's pixels; it must look as the painter's own smooth scaling of that
// copy does, through clips, faded, on a layer drawn smaller, off the grid.
TEST(LyricDrawing, wordsScaledStraightIntoTheImageMatchThePainters)
{
    Fonts::registerAll();
    const Glyphs::Word word = Glyphs::word(QStringLiteral("silver"), ClockFont::Rounded, true);
    struct Case
    {
        const char *name;
        QPointF centre;
        double em;
        double grow; // per draw
        double opacity;
        double layerScale = 1; // the painter's own scale, as for the soft layer
        QRectF clip;           // none when empty
        QPoint offset;         // of the painter's device, as a window's part
        QColor colour = Qt::white;
    };
    const QList<Case> cases{
        {"growing", QPointF(200.3, 80.6), 50.7, 1.013, 1},
        {"shrinking, faded", QPointF(190.2, 85.7), 72.9, 0.977, 0.45},
        {"rising out from behind an edge",
         QPointF(201.6, 79.1),
         61.2,
         1.02,
         1,
         1,
         QRectF(0, 0, 400, 92.5)},
        {"on a layer a quarter the size", QPointF(800.9, 300.4), 210.3, 0.985, 0.7, 0.25},
        {"in a part of the window",
         QPointF(150.5, 70.25),
         44.2,
         1.031,
         1,
         1,
         QRectF(),
         QPoint(-30, 12)},
        {"in a colour", QPointF(198.7, 82.2), 58.4, 0.981, 0.8, 1, QRectF(), QPoint(), {230, 118, 40}},
        {"a faint dark shadow",
         QPointF(201.1, 84.9),
         66.6,
         1.017,
         0.34,
         1,
         QRectF(),
         QPoint(),
         Qt::black},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        double em = c.em;
        for (int draw = 0; draw < 4; ++draw, em *= c.grow) {
            SCOPED_TRACE(draw);
            // Straight into 32-bit pixels, and through the painter, which
            // an image of straight alpha needs.
            QImage straight = ground({400, 160});
            QImage painted = ground({400, 160}).convertToFormat(QImage::Format_ARGB32);
            for (QImage *image : {&straight, &painted}) {
                QPainter painter(image);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.translate(c.offset);
                if (!c.clip.isEmpty())
                    painter.setClipRect(c.clip);
                painter.scale(c.layerScale, c.layerScale);
                painter.setOpacity(c.opacity);
                painter.setBrush(c.colour);
                LyricDrawing::fillWord(painter, word, c.centre, em);
            }
            EXPECT_LE(largestDifference(straight, painted.convertToFormat(QImage::Format_RGB32)), 2);
            EXPECT_NE(straight, ground({400, 160}));
        }
    }
}

// The clock at the top is drawn from a kept picture; it must follow the
// minute, the ink and the screen's size all the same.
TEST(StageCredit, theKeptClockFollowsTheMinuteInkAndSize)
{
    Fonts::registerAll();
    const QDateTime eight = QDateTime(QDate(2027, 1, 15), QTime(8, 0), QTimeZone::utc());
    auto clock = [](const QDateTime &moment, QColor ink, QSize size) {
        QImage image = ground(size);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        StageCredit::editorialClock(painter, QSizeF(size), 1, moment, ClockHours::TwentyFour, ink);
        return image;
    };
    const QImage first = clock(eight, Qt::white, {960, 540});
    EXPECT_GT(largestDifference(first, ground({960, 540})), 100);
    struct Case
    {
        const char *name;
        QDateTime moment;
        QColor ink;
        QSize size;
        bool same;
    };
    const QList<Case> cases{
        {"the same minute", eight.addSecs(30), Qt::white, {960, 540}, true},
        {"the next minute", eight.addSecs(60), Qt::white, {960, 540}, false},
        {"another ink", eight, QColor(255, 60, 30), {960, 540}, false},
        {"another size", eight, Qt::white, {1280, 540}, false},
        {"back as first drawn", eight, Qt::white, {960, 540}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = clock(c.moment, c.ink, c.size);
        if (c.same) {
            EXPECT_EQ(image, first);
        } else if (image.size() == first.size()) {
            EXPECT_GT(largestDifference(image, first), 60);
        } else {
            EXPECT_NE(image.copy(QRect(QPoint(), first.size())), first);
        }
    }
}
