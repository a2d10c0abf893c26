#include "Faces/Kit/SoftBlur.h"

#include "Faces/Kit/WideVectors.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A sum of a box's window divided by its width, as a multiply and a shift:
// dividing every channel of every pixel was most of a blur's time.
struct Divide
{
    std::uint32_t factor;
    explicit Divide(int window)
        : factor(std::uint32_t(((1u << 16) + window / 2) / window))
    {}
    std::uint8_t operator()(std::uint32_t sum) const
    {
        return std::uint8_t(std::min<std::uint32_t>((sum * factor + (1u << 15)) >> 16, 255));
    }
};

// One box pass along each row of four interleaved 8-bit channels, with
// zeros beyond the edges.
void rowPass(std::uint8_t *data, int width, int height, int stride, int radius)
{
    std::vector<std::uint8_t> line(std::size_t(width) * 4);
    const Divide divide(2 * radius + 1);
    for (int y = 0; y < height; ++y) {
        std::uint8_t *start = data + std::ptrdiff_t(y) * stride;
        std::copy_n(start, line.size(), line.begin());
        std::uint32_t sums[4] = {0, 0, 0, 0};
        for (int i = 0; i <= std::min(radius, width - 1); ++i) {
            for (int c = 0; c < 4; ++c)
                sums[c] += line[std::size_t(i) * 4 + c];
        }
        for (int i = 0; i < width; ++i) {
            std::uint8_t *out = start + std::ptrdiff_t(i) * 4;
            for (int c = 0; c < 4; ++c)
                out[c] = divide(sums[c]);
            const int enter = i + radius + 1;
            const int leave = i - radius;
            if (enter < width) {
                for (int c = 0; c < 4; ++c)
                    sums[c] += line[std::size_t(enter) * 4 + c];
            }
            if (leave >= 0) {
                for (int c = 0; c < 4; ++c)
                    sums[c] -= line[std::size_t(leave) * 4 + c];
            }
        }
    }
}

VELMARCH_WIDE_VECTORS void addRow(std::uint32_t *__restrict sums,
                                  const std::uint8_t *__restrict row,
                                  int bytes)
{
    for (int i = 0; i < bytes; ++i)
        sums[i] += row[i];
}

VELMARCH_WIDE_VECTORS void subtractRow(std::uint32_t *__restrict sums,
                                       const std::uint8_t *__restrict row,
                                       int bytes)
{
    for (int i = 0; i < bytes; ++i)
        sums[i] -= row[i];
}

VELMARCH_WIDE_VECTORS void divideRow(const std::uint32_t *__restrict sums,
                                     std::uint8_t *__restrict out,
                                     int bytes,
                                     std::uint32_t factor)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = std::uint8_t(std::min<std::uint32_t>((sums[i] * factor + (1u << 15)) >> 16, 255));
}

// One box pass down the columns, a whole row at a time so memory is read in
// order.
void columnPass(std::uint8_t *data, int width, int height, int stride, int radius)
{
    const int bytes = width * 4;
    std::vector<std::uint8_t> copy(std::size_t(bytes) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        std::copy_n(data + std::ptrdiff_t(y) * stride,
                    bytes,
                    copy.begin() + std::ptrdiff_t(y) * bytes);
    auto row = [&](int y) { return copy.data() + std::ptrdiff_t(y) * bytes; };
    std::vector<std::uint32_t> sums(std::size_t(bytes), 0);
    for (int y = 0; y <= std::min(radius, height - 1); ++y)
        addRow(sums.data(), row(y), bytes);
    const Divide divide(2 * radius + 1);
    for (int y = 0; y < height; ++y) {
        divideRow(sums.data(), data + std::ptrdiff_t(y) * stride, bytes, divide.factor);
        if (y + radius + 1 < height)
            addRow(sums.data(), row(y + radius + 1), bytes);
        if (y - radius >= 0)
            subtractRow(sums.data(), row(y - radius), bytes);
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
        rowPass(bits, w, h, stride, radius);
        columnPass(bits, w, h, stride, radius);
    }
}
