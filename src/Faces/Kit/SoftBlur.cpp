#include "Faces/Kit/SoftBlur.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One box pass along rows (or columns, through the strides) of four
// interleaved 8-bit channels, with zeros beyond the edges.
void boxPass(std::uint8_t *data, int length, int lines, int step, int lineStride, int radius)
{
    std::vector<std::uint8_t> line(std::size_t(length) * 4);
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        std::uint8_t *start = data + std::ptrdiff_t(l) * lineStride;
        for (int i = 0; i < length; ++i)
            std::copy_n(start + std::ptrdiff_t(i) * step, 4, &line[std::size_t(i) * 4]);
        int sums[4] = {0, 0, 0, 0};
        for (int i = 0; i <= std::min(radius, length - 1); ++i) {
            for (int c = 0; c < 4; ++c)
                sums[c] += line[std::size_t(i) * 4 + c];
        }
        for (int i = 0; i < length; ++i) {
            std::uint8_t *out = start + std::ptrdiff_t(i) * step;
            for (int c = 0; c < 4; ++c)
                out[c] = std::uint8_t(sums[c] / window);
            const int enter = i + radius + 1;
            const int leave = i - radius;
            for (int c = 0; c < 4; ++c) {
                if (enter < length)
                    sums[c] += line[std::size_t(enter) * 4 + c];
                if (leave >= 0)
                    sums[c] -= line[std::size_t(leave) * 4 + c];
            }
        }
    }
}

} // namespace

void SoftBlur::apply(QImage &image, double radiusPixels)
{
    if (image.isNull() || radiusPixels < 0.5)
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three boxes of this half-width approach a Gaussian of the radius.
    const int radius = std::max(1, int(std::lround(radiusPixels / 1.7)));
    const int w = image.width();
    const int h = image.height();
    const int stride = int(image.bytesPerLine());
    std::uint8_t *bits = image.bits();
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(bits, w, h, 4, stride, radius);
        boxPass(bits, h, w, stride, 4, radius);
    }
}
