/*
 * Extracts a tightly packed 8-bit grey image from a video frame. Formats that store luma directly
 * are mapped and copied by copyLuma() with a byte step and offset; the rest are converted by Qt to
 * greyscale first and then take the same copy.
 */
#include "Platform/Linux/VideoLuma.h"

#include <QImage>
#include <QVideoFrame>

#include <algorithm>
#include <cstring>

namespace {

// Copies one byte of every `step` starting at `offset` on each line.
GreyFrame copyLuma(const uchar *bits, int stride, int width, int height, int step, int offset)
{
    GreyFrame grey{width, height, std::vector<std::uint8_t>(size_t(width) * size_t(height))};
    for (int y = 0; y < height; ++y) {
        // Lines may end in padding, so the source advances by stride and the output by width.
        const uchar *line = bits + qsizetype(y) * stride + offset;
        std::uint8_t *out = grey.pixels.data() + size_t(y) * size_t(width);
        if (step == 1) {
            std::memcpy(out, line, size_t(width));
            continue;
        }
        for (int x = 0; x < width; ++x)
            out[x] = line[x * step];
    }
    return grey;
}

} // namespace

GreyFrame videoLuma(const QVideoFrame &source)
{
    // Mapping needs a non-const frame; the copy shares the same buffer.
    QVideoFrame frame = source;
    const int width = frame.width();
    const int height = frame.height();
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return {};
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    int step = 0;
    int offset = 0;
    switch (format) {
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YUV422P:
    case QVideoFrameFormat::Format_YV12:
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21:
    case QVideoFrameFormat::Format_IMC1:
    case QVideoFrameFormat::Format_IMC2:
    case QVideoFrameFormat::Format_IMC3:
    case QVideoFrameFormat::Format_IMC4:
    case QVideoFrameFormat::Format_Y8:
        step = 1;
        break;
    // Packed 4:2:2 has luma in every second byte: bytes 0, 2, 4 here and 1, 3, 5 for UYVY.
    case QVideoFrameFormat::Format_YUYV:
        step = 2;
        break;
    case QVideoFrameFormat::Format_UYVY:
        step = 2;
        offset = 1;
        break;
    default:
        break;
    }
    if (step > 0) {
        if (!frame.map(QVideoFrame::ReadOnly))
            return {};
        GreyFrame grey;
        const int stride = frame.bytesPerLine(0);
        // The last sample of a line must lie within the stride. A 640-wide UYVY line needs 639 * 2
        // + 1 + 1 = 1280 bytes.
        if (frame.bits(0) && stride >= (width - 1) * step + offset + 1
            && frame.mappedBytes(0) >= qsizetype(stride) * height)
            grey = copyLuma(frame.bits(0), stride, width, height, step, offset);
        frame.unmap();
        return grey;
    }
    // Other layouts (RGB, compressed) go through Qt's own conversion.
    const QImage image = frame.toImage().convertToFormat(QImage::Format_Grayscale8);
    if (image.isNull())
        return {};
    // QImage aligns lines to four bytes, so a 6-pixel line occupies 8 and its real stride must be
    // passed.
    return copyLuma(image.constBits(),
                    int(image.bytesPerLine()),
                    image.width(),
                    image.height(),
                    1,
                    0);
}
