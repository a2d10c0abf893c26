#include "Faces/Backdrops/LoopingVideo.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// A 4:2:0 frame whose luma runs across and whose chroma runs down and
// across, so a wrong plane, offset or matrix shows.
QVideoFrame planarFrame(QVideoFrameFormat::PixelFormat pixelFormat, QSize size)
{
    QVideoFrameFormat format(size, pixelFormat);
    format.setColorSpace(QVideoFrameFormat::ColorSpace_BT601);
    format.setColorRange(QVideoFrameFormat::ColorRange_Video);
    QVideoFrame frame(format);
    frame.map(QVideoFrame::WriteOnly);
    const int width = size.width();
    const int height = size.height();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            frame.bits(0)[y * frame.bytesPerLine(0) + x] = uchar(16 + 219 * x / (width - 1));
    }
    auto u = [&](int cx, int cy) { return uchar(60 + 120 * cx / (width / 2) + cy); };
    auto v = [&](int cx, int cy) { return uchar(200 - 130 * cy / (height / 2) - cx / 4); };
    const bool interleaved = pixelFormat == QVideoFrameFormat::Format_NV12
                             || pixelFormat == QVideoFrameFormat::Format_NV21;
    for (int cy = 0; cy < height / 2; ++cy) {
        for (int cx = 0; cx < width / 2; ++cx) {
            if (interleaved) {
                uchar *at = frame.bits(1) + cy * frame.bytesPerLine(1) + 2 * cx;
                const bool uFirst = pixelFormat == QVideoFrameFormat::Format_NV12;
                at[uFirst ? 0 : 1] = u(cx, cy);
                at[uFirst ? 1 : 0] = v(cx, cy);
            } else {
                const bool uFirst = pixelFormat == QVideoFrameFormat::Format_YUV420P;
                frame.bits(uFirst ? 1 : 2)[cy * frame.bytesPerLine(uFirst ? 1 : 2) + cx] = u(cx, cy);
                frame.bits(uFirst ? 2 : 1)[cy * frame.bytesPerLine(uFirst ? 2 : 1) + cx] = v(cx, cy);
            }
        }
    }
    frame.unmap();
    return frame;
}

int maxChannelDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst,
                              std::abs(qRed(p) - qRed(q)),
                              std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return worst;
}

} // namespace

TEST(LoopingVideo, reducedFramesLookLikeConvertedThenReducedFrames)
{
    struct Case
    {
        const char *name;
        QVideoFrameFormat::PixelFormat format;
    };
    const Case cases[] = {
        {"three planes", QVideoFrameFormat::Format_YUV420P},
        {"three planes, V first", QVideoFrameFormat::Format_YV12},
        {"interleaved chroma", QVideoFrameFormat::Format_NV12},
        {"interleaved chroma, V first", QVideoFrameFormat::Format_NV21},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QVideoFrame frame = planarFrame(c.format, {96, 54});
        const QImage reduced = LoopingVideo::reducedFrame(frame, {48, 27});
        const QImage expected = frame.toImage().scaled(QSize(48, 27),
                                                       Qt::KeepAspectRatioByExpanding,
                                                       Qt::FastTransformation);
        ASSERT_EQ(reduced.size(), QSize(48, 27));
        // Qt's fast scaling takes the pixel beside the one under the centre
        // (a luma step of three levels here) and rounds its own 8-bit
        // coefficients; a wrong plane, order or matrix is off by tens.
        EXPECT_LE(maxChannelDifference(reduced, expected), 6);
    }
}

TEST(LoopingVideo, framesWithinTheLimitKeepTheirSize)
{
    const QVideoFrame frame = planarFrame(QVideoFrameFormat::Format_NV12, {96, 54});
    EXPECT_EQ(LoopingVideo::reducedFrame(frame, {200, 100}).size(), QSize(96, 54));
    EXPECT_EQ(LoopingVideo::reducedFrame(frame, {}).size(), QSize(96, 54));
    // Filling a wider limit keeps the aspect: the height follows.
    EXPECT_EQ(LoopingVideo::reducedFrame(frame, {64, 18}).size(), QSize(64, 36));
}

// Frames kept at their size are read here as well, planar or 32-bit RGB,
// and look as the frame's own conversion would make them.
TEST(LoopingVideo, fullSizeFramesLookLikeConvertedFrames)
{
    QVideoFrame rgb(QVideoFrameFormat({64, 36}, QVideoFrameFormat::Format_BGRA8888));
    rgb.map(QVideoFrame::WriteOnly);
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < 64; ++x) {
            uchar *at = rgb.bits(0) + y * rgb.bytesPerLine(0) + 4 * x;
            at[0] = uchar(4 * x);       // blue
            at[1] = uchar(7 * y);       // green
            at[2] = uchar(255 - 3 * x); // red
            at[3] = 255;
        }
    }
    rgb.unmap();
    struct Case
    {
        const char *name;
        QVideoFrame frame;
    };
    const Case cases[] = {
        {"three planes", planarFrame(QVideoFrameFormat::Format_YUV420P, {96, 54})},
        {"interleaved chroma", planarFrame(QVideoFrameFormat::Format_NV12, {96, 54})},
        {"32-bit RGB", rgb},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage read = LoopingVideo::reducedFrame(c.frame, {});
        const QImage expected = c.frame.toImage();
        ASSERT_EQ(read.size(), c.frame.size());
        EXPECT_EQ(read.format(), QImage::Format_RGB32);
        EXPECT_LE(maxChannelDifference(read, expected), 3);
    }
    // The RGB frame's pixels are its own, not the mapping's.
    const QImage copied = LoopingVideo::reducedFrame(rgb, {});
    EXPECT_EQ(copied.pixelColor(10, 5), QColor(255 - 30, 35, 40));
}
