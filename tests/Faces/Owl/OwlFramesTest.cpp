/*
 * Covers how an owl animation becomes pictures. frame() maps a time to a frame of the loop,
 * decodes it at the size asked for and keeps it while a byte budget lasts; without a usable
 * animation, or for a frame that fails to decode, it gives the outlined still picture instead.
 * Small GIFs are built in memory, with colours that tell their frames apart. The decodes() and
 * keptBytesUsed() counters show when work was reused, so the order of frame() calls is part of
 * each test.
 */
#include "Faces/Owl/OwlFrames.h"

#include "Faces/Owl/OwlArt.h"
#include "Support/GifWriter.h"
#include "Support/Render.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Large enough for a rim of fully cream pixels around our own owl.
constexpr int s_pixels = 216;

// A transparent canvas with one coloured block.
QImage block(QSize canvas, const QRect &rect, const QColor &color)
{
    QImage image(canvas, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(rect, color);
    return image;
}

// Three 40 × 40 frames, red, green and blue, lasting 0, 0 and no hundredths:
// they end at 1, 2 and 7.
QByteArray threeFrames()
{
    // The ends show the timing rules: a delay of 0 counts as 1 hundredth and a missing delay as 5,
    // giving 1, 1 + 1 = 2 and 2 + 5 = 7.
    const QSize canvas(40, 40);
    const QRect middle(10, 10, 20, 20);
    return gifData({{block(canvas, middle, Qt::red), 0},
                    {block(canvas, middle, Qt::green), 0},
                    {block(canvas, middle, Qt::blue), std::nullopt}});
}

// For the 40 × 40 frames this is pixel (20, 20), well inside the block that covers 10 to 29.
QColor centre(const QImage &image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Our own owl, outlined: feathers and the cream rim.
bool isOutlinedOwl(const QImage &image)
{
    return containsColor(image, OwlArt::featherColor(), 2)
           && containsColor(image, OwlFrames::outlineColor(), 2);
}

} // namespace

TEST(OwlFrames, decodedDelaysTimeTheLoop)
{
    OwlFrames frames(QStringLiteral("owl-idle"), threeFrames(), OwlFrames::DefaultKeptBytes);
    EXPECT_TRUE(frames.hasSource());
    EXPECT_EQ(frames.ends(), QList<int>({1, 2, 7}));
    EXPECT_EQ(frames.stillName(), QStringLiteral("owl-idle"));

    struct Case
    {
        const char *name;
        double t;
        QColor expected;
    };
    const Case cases[] = {
        {"start", 0, Qt::red},
        {"second hundredth", 0.01, Qt::green},
        {"inside the last frame", 0.069, Qt::blue},
        {"the loop's end wraps", 0.07, Qt::red},
        {"back to the middle frame, read again from the start", 0.015, Qt::green},
        {"seconds since 2001", 8.5e8 + 0.03, Qt::blue},
    };
    // One object serves the cases in order, so time also jumps back. The last case is
    // 85,000,000,003 hundredths, which leaves 2 when divided by 7, the first hundredth of the blue
    // frame.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = frames.frame(c.t, 40);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(centre(image), c.expected);
    }
}

// A size of zero or less is turned away before any decoding, so the counter stays at 0.
TEST(OwlFrames, noPixelsGiveNoFrame)
{
    OwlFrames frames(QStringLiteral("owl-idle"), threeFrames(), OwlFrames::DefaultKeptBytes);
    EXPECT_TRUE(frames.frame(0, 0).isNull());
    EXPECT_TRUE(frames.frame(0, -5).isNull());
    EXPECT_EQ(frames.decodes(), 0);
}

TEST(OwlFrames, framesAreDecodedAtTheirShownSize)
{
    const QByteArray wide = gifData({{block({80, 40}, {20, 10, 40, 20}, Qt::red), 10}});
    struct Case
    {
        const char *name;
        int maxPixels;
        QSize size;
    };
    // maxPixels limits the larger side and the other follows in proportion: 25 of 80 gives 40 * 25
    // / 80 = 12.5, rounded to 13. At 1 the height would be 0.5, but it must not vanish.
    const Case cases[] = {
        {"scaled down to the larger side", 20, {20, 10}},
        {"rounded", 25, {25, 13}},
        {"never scaled up", 200, {80, 40}},
        {"a line at least", 1, {1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OwlFrames frames(QStringLiteral("owl-idle"), wide, OwlFrames::DefaultKeptBytes);
        EXPECT_EQ(frames.frame(0, c.maxPixels).size(), c.size);
    }
}

TEST(OwlFrames, keptFramesAreNotDecodedAgain)
{
    OwlFrames frames(QStringLiteral("owl-idle"), threeFrames(), OwlFrames::DefaultKeptBytes);
    const QImage first = frames.frame(0, 40);
    // Copies of a QImage that share their pixels have the same cacheKey(), so equal keys mean the
    // kept image was handed out, not an equal one decoded anew.
    EXPECT_EQ(frames.frame(0, 40).cacheKey(), first.cacheKey());
    EXPECT_EQ(frames.frame(0.005, 40).cacheKey(), first.cacheKey()) << "the same frame";
    EXPECT_EQ(frames.decodes(), 1);

    // The second frame costs a decode, while 0.07 wraps to the first, which is still kept. The
    // total is two.
    frames.frame(0.01, 40);
    EXPECT_EQ(frames.frame(0.07, 40).cacheKey(), first.cacheKey()) << "kept";
    EXPECT_EQ(frames.decodes(), 2);
    EXPECT_EQ(frames.keptBytesUsed(), 2 * first.sizeInBytes());

    // A new size drops every kept frame.
    const QImage small = frames.frame(0, 30);
    EXPECT_EQ(small.size(), QSize(30, 30));
    EXPECT_EQ(frames.decodes(), 3);
    EXPECT_EQ(frames.keptBytesUsed(), small.sizeInBytes());
    // Asking for the old size again is a third size change of sorts: nothing of the 40-pixel
    // frames was held back, so this is a fresh decode.
    frames.frame(0.01, 40);
    EXPECT_EQ(frames.decodes(), 4);
}

TEST(OwlFrames, framesBeyondTheBudgetAreDecodedWhenShown)
{
    // Measured with a budget of 0, which still returns the frame but keeps nothing. The cases can
    // then be stated in whole frames, whatever the pixel format.
    const qsizetype oneFrame
        = OwlFrames(QStringLiteral("owl-idle"), threeFrames(), 0).frame(0, 40).sizeInBytes();
    struct Case
    {
        const char *name;
        qsizetype budget;
        int decodes;
        qsizetype used;
    };
    const Case cases[] = {
        {"nothing fits", 1, 4, 0},
        {"one frame fits", oneFrame, 3, oneFrame},
        {"both fit", 2 * oneFrame, 2, 2 * oneFrame},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OwlFrames frames(QStringLiteral("owl-idle"), threeFrames(), c.budget);
        // The two frames alternate. With room for one, red is decoded once and stays while green
        // is decoded twice, making 3; pushing red out to make room for green would make 4.
        for (const double t : {0.0, 0.01, 0.0, 0.01})
            frames.frame(t, 40);
        EXPECT_EQ(frames.decodes(), c.decodes);
        EXPECT_EQ(frames.keptBytesUsed(), c.used);
    }
}

TEST(OwlFrames, withoutAnAnimationTheStillPictureShows)
{
    const QByteArray gif = threeFrames();
    // The first 13 bytes are the GIF header and screen descriptor, followed by a table of 256
    // three-byte colours. Adding the trailer byte 0x3b right after them ends the file before its
    // first frame.
    const QByteArray noFrames = gif.left(13 + 3 * 256) + "\x3b";
    struct Case
    {
        const char *name;
        std::optional<QByteArray> gif;
    };
    const Case cases[] = {
        {"no animation", std::nullopt},
        {"not a GIF", QByteArray("GIF? no, a story")},
        {"a GIF without frames", noFrames},
        {"a GIF cut inside its header", gif.left(10)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All these sources count as having no animation: they fall back to the still picture
        // without an error, and the time no longer matters.
        OwlFrames frames(QStringLiteral("owl-idle"), c.gif, OwlFrames::DefaultKeptBytes);
        EXPECT_TRUE(frames.ends().isEmpty());
        EXPECT_FALSE(frames.hasSource());
        const QImage image = frames.frame(1234.5, s_pixels);
        EXPECT_EQ(image.size(), QSize(s_pixels, s_pixels));
        EXPECT_TRUE(isOutlinedOwl(image));
        frames.frame(99, s_pixels);
        EXPECT_EQ(frames.decodes(), 1) << "one frame, whatever the time";
    }

    // A name with no picture at all gives a null image, and that answer is kept as well, so asking
    // on each redraw does not repeat the search.
    OwlFrames nobody(QStringLiteral("owl-nobody"), std::nullopt, OwlFrames::DefaultKeptBytes);
    EXPECT_TRUE(nobody.frame(0, s_pixels).isNull());
    EXPECT_TRUE(nobody.frame(0, s_pixels).isNull());
    EXPECT_EQ(nobody.decodes(), 1) << "nothing to show is remembered too";
}

TEST(OwlFrames, aFrameThatCannotBeDecodedShowsTheStillPicture)
{
    const QByteArray gif = threeFrames();
    // The last frame's data is cut off after its descriptor: the loop keeps its length.
    const QByteArray descriptor("\x2c\0\0\0\0\x28\0\x28\0\0", 10);
    const qsizetype last = gif.lastIndexOf(descriptor);
    // lastIndexOf() gives -1 when nothing matches, and cutting there would leave the test without
    // its subject.
    ASSERT_GT(last, 0);
    // The budget of 0 makes each call decode again, so the green frame below is really read after
    // the broken one.
    OwlFrames frames(QStringLiteral("owl-sleeping"), gif.left(last + descriptor.size()), 0);
    ASSERT_EQ(frames.ends(), QList<int>({1, 2, 7}));
    EXPECT_EQ(centre(frames.frame(0, s_pixels)), Qt::red);
    // At 5 hundredths the loop is inside the last frame, from 2 to 7, whose data is missing.
    EXPECT_TRUE(isOutlinedOwl(frames.frame(0.05, s_pixels)));
    EXPECT_EQ(centre(frames.frame(0.01, s_pixels)), Qt::green) << "the frames before still play";
}

TEST(OwlFrames, stillPicturesAreBundledOrOurOwn)
{
    // A bundled picture keeps its own 20 × 20 size when 50 is asked for, while the owl drawn by
    // our own code fills all 50 pixels.
    const QImage bundled = OwlFrames::stillPicture(QStringLiteral("owl-test-still"), 50);
    EXPECT_EQ(bundled.size(), QSize(20, 20));
    EXPECT_EQ(centre(bundled), Qt::magenta);

    const QImage ours = OwlFrames::stillPicture(QStringLiteral("owl-needs-you"), 50);
    EXPECT_EQ(ours.size(), QSize(50, 50));
    EXPECT_TRUE(containsColor(ours, OwlArt::wingColor(), 2));
    EXPECT_TRUE(OwlFrames::stillPicture(QStringLiteral("owl-nobody"), 50).isNull());

    OwlFrames frames(QStringLiteral("owl-test-still"), std::nullopt, OwlFrames::DefaultKeptBytes);
    const QImage outlined = frames.frame(0, 40);
    EXPECT_EQ(outlined.size(), QSize(20, 20)) << "not scaled up";
    EXPECT_EQ(centre(outlined), Qt::magenta);
}

// Without motion the animation must stay unloaded. With motion the ends are empty too, because
// loopData() has nothing for any mood.
TEST(OwlFrames, withoutMotionNoAnimationIsLoaded)
{
    for (const MascotMood mood : allMascotMoods) {
        SCOPED_TRACE(rawValue(mood).toStdString());
        EXPECT_EQ(OwlFrames(mood, false).stillName(), imageName(mood));
        EXPECT_TRUE(OwlFrames(mood, false).ends().isEmpty());
        // None ships: the owl moves procedurally.
        EXPECT_FALSE(OwlFrames::loopData(mood));
        EXPECT_TRUE(OwlFrames(mood, true).ends().isEmpty());
    }
}

TEST(OwlFrames, outlineRingsTheSilhouetteWithASoftEdge)
{
    // A black bar, halved on the way: 200 × 100 with the bar at (50, 30) 100 × 40.
    const QImage picture = block({400, 200}, {100, 60, 200, 80}, Qt::black);
    const QImage image = OwlFrames::outlined(picture, 200).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(200, 100));
    const QRect bar(50, 30, 100, 40);
    // OutlineShare is a fraction of the picture's larger side, so the ring grows with the owl.
    const double r = OwlFrames::OutlineShare * 200; // 2.8
    const QColor cream = OwlFrames::outlineColor();

    int wrong = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            // Distance from the pixel to the bar, 0 inside it. right() and bottom() are the last
            // pixels within a QRect, here 149 and 69, so x = 151 is 2 away.
            const int dx = std::max({bar.left() - x, 0, x - bar.right()});
            const int dy = std::max({bar.top() - y, 0, y - bar.bottom()});
            const double d = std::hypot(dx, dy);
            bool right = true;
            if (d == 0) {
                right = seen == QColor(Qt::black); // the picture on top
            } else {
                const double e = d - r;
                // Opaque up to r, then fading to nothing over one pixel. At d = 3, e is 0.2 and
                // the alpha 255 - 51 = 204; at d = 4, e is cut to 1 and the alpha is 0.
                const int expected = 255 - (e < 0 ? 0 : int(std::lround(std::min(e, 1.0) * 255)));
                right = std::abs(seen.alpha() - expected) <= 1;
                // Colour is compared where the pixel is more than half opaque; in the fainter edge
                // the alpha alone decides.
                if (expected > 128)
                    right = right && std::abs(seen.red() - cream.red()) <= 2
                            && std::abs(seen.green() - cream.green()) <= 2
                            && std::abs(seen.blue() - cream.blue()) <= 2;
            }
            // Counts each wrong pixel but reports just the first four, so a shifted outline does
            // not flood the log.
            if (!right && ++wrong < 5)
                ADD_FAILURE() << "at " << x << "," << y << " (d " << d
                              << "): " << seen.name(QColor::HexArgb).toStdString();
        }
    EXPECT_EQ(wrong, 0);
    // Spelled out along the middle row: two cream pixels, a soft one, then nothing.
    EXPECT_EQ(image.pixelColor(151, 50).alpha(), 255);
    // Row 50 crosses the bar, so the distance is purely sideways: 152 - 149 = 3, which is 0.2 past
    // the ring.
    EXPECT_EQ(image.pixelColor(152, 50).alpha(), 255 - 51);
    EXPECT_EQ(image.pixelColor(153, 50).alpha(), 0);
}

// A null picture or a size of 0 gives a null image. A picture that is merely transparent keeps its
// size and gains no ring, as there is no silhouette to follow.
TEST(OwlFrames, nothingToOutline)
{
    EXPECT_TRUE(OwlFrames::outlined(QImage(), 100).isNull());
    EXPECT_TRUE(OwlFrames::outlined(block({10, 10}, {2, 2, 6, 6}, Qt::red), 0).isNull());
    const QImage empty = OwlFrames::outlined(block({10, 10}, {}, Qt::red), 10);
    EXPECT_EQ(empty.size(), QSize(10, 10));
    EXPECT_TRUE(inkBounds(empty.convertToFormat(QImage::Format_ARGB32), Qt::transparent).isEmpty());
}
