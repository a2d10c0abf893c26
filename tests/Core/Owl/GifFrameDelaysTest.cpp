/*
 * Checks that each frame's delay is read from the bytes of a GIF, in seconds, with a missing delay
 * kept apart from a zero one. gifData() writes small test files from coloured squares and delays
 * in hundredths of a second, gifFrameDelays() reads them back, and OwlFrameTiming turns the delays
 * into the frame ends of a loop.
 */
#include "Core/Owl/GifFrameDelays.h"
#include "Core/Owl/OwlFrameTiming.h"

#include "Support/GifWriter.h"

#include <gtest/gtest.h>

namespace {

QImage square(QColor color)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

TEST(GifFrameDelays, readsEachFramesOwnDelay)
{
    struct Case
    {
        const char *name;
        QList<std::optional<int>> hundredths;
        QList<std::optional<double>> seconds;
    };
    const Case cases[] = {
        // The decoder of the toolkit would report 100 ms for the first and the last.
        {"zero, one and none", {0, 1, std::nullopt}, {0.0, 0.01, std::nullopt}},
        {"the largest field", {65535}, {655.35}},
        {"plain", {10, 20}, {0.1, 0.2}},
    };
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<GifFrame> frames;
        for (qsizetype i = 0; i < c.hundredths.size(); ++i)
            frames.append({square(colors[i % 3]), c.hundredths[i]});
        const auto delays = gifFrameDelays(gifData(frames));
        ASSERT_TRUE(delays);
        ASSERT_EQ(delays->size(), c.seconds.size());
        for (qsizetype i = 0; i < c.seconds.size(); ++i) {
            ASSERT_EQ(delays->at(i).has_value(), c.seconds[i].has_value()) << i;
            if (c.seconds[i]) {
                EXPECT_DOUBLE_EQ(*delays->at(i), *c.seconds[i]) << i;
            }
        }
    }
}

// Ends are running totals: the two zero delays count 1 each and the missing one 5, giving 1, 2 and
// 7.
TEST(GifFrameDelays, zeroAndMissingDelaysGiveTheLoopItsShortFrames)
{
    const QByteArray gif = gifData(
        {{square(Qt::red), 0}, {square(Qt::green), 0}, {square(Qt::blue), std::nullopt}});
    EXPECT_EQ(OwlFrameTiming(*gifFrameDelays(gif)).ends(), QList<int>({1, 1 + 1, 1 + 1 + 5}));
}

TEST(GifFrameDelays, brokenDataKeepsWhatWasRead)
{
    const QByteArray gif = gifData({{square(Qt::red), 4}, {square(Qt::green), 6}});
    struct Case
    {
        const char *name;
        QByteArray data;
        std::optional<qsizetype> frames;
    };
    // The first 13 bytes are the signature and screen descriptor, followed by a colour table of 3
    // * 256 = 768 bytes. Data ending before the table does gives no list at all, and data ending
    // right after it gives an empty one. A frame counts once its descriptor is read, even if its
    // image data is cut. The search for the 0x2c separator starts behind the table, where colour
    // bytes cannot be mistaken for it.
    const Case cases[] = {
        {"not a GIF", "PNG and more bytes", std::nullopt},
        {"empty", {}, std::nullopt},
        {"only the header", gif.left(13), std::nullopt},
        {"header and colour table", gif.left(13 + 3 * 256), 0},
        {"cut inside the second frame's data", gif.left(gif.size() - 10), 2},
        {"cut inside the first frame's descriptor", gif.left(gif.indexOf('\x2c', 13 + 768) + 4), 0},
        {"whole", gif, 2},
        {"garbage after the last frame", gif.chopped(1) + "junk", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto delays = gifFrameDelays(c.data);
        ASSERT_EQ(delays.has_value(), c.frames.has_value());
        if (c.frames) {
            EXPECT_EQ(delays->size(), *c.frames);
        }
    }
}
