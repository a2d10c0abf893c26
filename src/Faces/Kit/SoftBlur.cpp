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
    // Kept between passes: a fresh buffer this large costs the system's
    // mapping of fresh pages every time.
    static thread_local std::vector<std::uint8_t> copy;
    copy.resize(std::size_t(bytes) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        std::copy_n(data + std::ptrdiff_t(y) * stride,
                    bytes,
                    copy.begin() + std::ptrdiff_t(y) * bytes);
    auto row = [&](int y) { return copy.data() + std::ptrdiff_t(y) * bytes; };
    static thread_local std::vector<std::uint32_t> sums;
    sums.assign(std::size_t(bytes), 0);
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

// The pixels of a block of rows written as columns: small tiles, so both
// sides stay in the cache.
void transpose(
    const std::uint8_t *from, int fromStride, std::uint32_t *to, int toStride, int width, int height)
{
    constexpr int Tile = 16;
    for (int y0 = 0; y0 < height; y0 += Tile) {
        for (int x0 = 0; x0 < width; x0 += Tile) {
            const int y1 = std::min(y0 + Tile, height);
            const int x1 = std::min(x0 + Tile, width);
            for (int y = y0; y < y1; ++y) {
                const auto *row = reinterpret_cast<const std::uint32_t *>(
                    from + std::ptrdiff_t(y) * fromStride);
                for (int x = x0; x < x1; ++x)
                    to[std::ptrdiff_t(x) * toStride + y] = row[x];
            }
        }
    }
}

// One box pass along each row: the rows turned into columns, passed down,
// and turned back. Going along a row one pixel at a time cannot use wide
// vectors; going down, whole rows at a time, does.
void rowPass(std::uint8_t *data, int width, int height, int stride, int radius)
{
    static thread_local std::vector<std::uint32_t> turned;
    turned.resize(std::size_t(width) * std::size_t(height));
    transpose(data, stride, turned.data(), height, width, height);
    auto *bytes = reinterpret_cast<std::uint8_t *>(turned.data());
    columnPass(bytes, height, width, height * 4, radius);
    transpose(bytes, height * 4, reinterpret_cast<std::uint32_t *>(data), stride / 4, height, width);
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
