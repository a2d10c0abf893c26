#include "Faces/Kit/SoftBlur.h"

#include "Faces/Kit/WideVectors.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The running sums of a box pass, in 16 bits while a window of bytes fits:
// twice the sums to a vector. Plain overloads: functions built for several
// processors cannot be templates.
#define VELMARCH_BOX_ROWS(Sum) \
    VELMARCH_WIDE_VECTORS void addRow(Sum *__restrict sums, \
                                      const std::uint8_t *__restrict row, \
                                      int bytes) \
    { \
        for (int i = 0; i < bytes; ++i) \
            sums[i] += row[i]; \
    } \
    VELMARCH_WIDE_VECTORS void subtractRow(Sum *__restrict sums, \
                                           const std::uint8_t *__restrict row, \
                                           int bytes) \
    { \
        for (int i = 0; i < bytes; ++i) \
            sums[i] -= row[i]; \
    } \
    VELMARCH_WIDE_VECTORS void divideRow(const Sum *__restrict sums, \
                                         std::uint8_t *__restrict out, \
                                         int bytes, \
                                         std::uint32_t factor) \
    { \
        for (int i = 0; i < bytes; ++i) \
            out[i] = std::uint8_t( \
                std::min<std::uint32_t>((std::uint32_t(sums[i]) * factor + (1u << 15)) >> 16, \
                                        255)); \
    }
VELMARCH_BOX_ROWS(std::uint16_t)
VELMARCH_BOX_ROWS(std::uint32_t)
#undef VELMARCH_BOX_ROWS

// One box pass down the columns, a whole row of `bytes` at a time so memory
// is read in order.
template<typename Sum>
void columnPass(std::uint8_t *data, int bytes, int height, int stride, int radius)
{
    // Kept between passes: a fresh buffer this large costs the system's
    // mapping of fresh pages every time.
    static thread_local std::vector<std::uint8_t> copy;
    copy.resize(std::size_t(bytes) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        std::copy_n(data + std::ptrdiff_t(y) * stride,
                    bytes,
                    copy.begin() + std::ptrdiff_t(y) * bytes);
    auto row = [&](int y) { return copy.data() + std::ptrdiff_t(y) * bytes; };
    static thread_local std::vector<Sum> sums;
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

// Bytes of a block of rows written as columns, sixteen by sixteen in
// vectors: one byte at a time, the turning cost more than the passes.
void transposeBytes(
    const std::uint8_t *from, int fromStride, std::uint8_t *to, int toStride, int width, int height)
{
    int y0 = 0;
#if defined(__SSE2__)
    for (; y0 + 16 <= height; y0 += 16) {
        int x0 = 0;
        for (; x0 + 16 <= width; x0 += 16) {
            __m128i rows[16];
            for (int i = 0; i < 16; ++i)
                rows[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(
                    from + std::ptrdiff_t(y0 + i) * fromStride + x0));
            // Four rounds of interleaving row i with row i + 8 turn the block.
            for (int round = 0; round < 4; ++round) {
                __m128i next[16];
                for (int i = 0; i < 8; ++i) {
                    next[2 * i] = _mm_unpacklo_epi8(rows[i], rows[i + 8]);
                    next[2 * i + 1] = _mm_unpackhi_epi8(rows[i], rows[i + 8]);
                }
                std::copy_n(next, 16, rows);
            }
            for (int i = 0; i < 16; ++i)
                _mm_storeu_si128(reinterpret_cast<__m128i *>(to + std::ptrdiff_t(x0 + i) * toStride
                                                             + y0),
                                 rows[i]);
        }
        for (int y = y0; y < y0 + 16; ++y) {
            for (int x = x0; x < width; ++x)
                to[std::ptrdiff_t(x) * toStride + y] = from[std::ptrdiff_t(y) * fromStride + x];
        }
    }
#endif
    for (int y = y0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            to[std::ptrdiff_t(x) * toStride + y] = from[std::ptrdiff_t(y) * fromStride + x];
    }
}

// The pixels of a block of rows written as columns: small tiles, so both
// sides stay in the cache.
template<typename Pixel>
void transpose(
    const std::uint8_t *from, int fromStride, Pixel *to, int toStride, int width, int height)
{
    if constexpr (sizeof(Pixel) == 1) {
        transposeBytes(from, fromStride, to, toStride, width, height);
        return;
    }
    constexpr int Tile = 16;
    for (int y0 = 0; y0 < height; y0 += Tile) {
        for (int x0 = 0; x0 < width; x0 += Tile) {
            const int y1 = std::min(y0 + Tile, height);
            const int x1 = std::min(x0 + Tile, width);
            for (int y = y0; y < y1; ++y) {
                const auto *row = reinterpret_cast<const Pixel *>(from
                                                                  + std::ptrdiff_t(y) * fromStride);
                for (int x = x0; x < x1; ++x)
                    to[std::ptrdiff_t(x) * toStride + y] = row[x];
            }
        }
    }
}

// One box pass along each row: the rows turned into columns, passed down,
// and turned back. Going along a row one pixel at a time cannot use wide
// vectors; going down, whole rows at a time, does.
template<typename Pixel, typename Sum>
void rowPass(std::uint8_t *data, int width, int height, int stride, int radius)
{
    static thread_local std::vector<Pixel> turned;
    turned.resize(std::size_t(width) * std::size_t(height));
    transpose(data, stride, turned.data(), height, width, height);
    auto *bytes = reinterpret_cast<std::uint8_t *>(turned.data());
    const int turnedStride = height * int(sizeof(Pixel));
    columnPass<Sum>(bytes, turnedStride, width, turnedStride, radius);
    transpose(bytes,
              turnedStride,
              reinterpret_cast<Pixel *>(data),
              stride / int(sizeof(Pixel)),
              height,
              width);
}

template<typename Pixel>
void blur(std::uint8_t *bits, int w, int h, int stride, double radiusPixels)
{
    // Three boxes of this half-width approach a Gaussian of the radius.
    const int radius = std::max(1, int(std::lround(radiusPixels / 1.7)));
    const int bytes = w * int(sizeof(Pixel));
    // Sums of a window of bytes fit in 16 bits while it is narrow enough:
    // twice the sums to a vector.
    const bool narrow = 255 * (2 * radius + 1) < 65536;
    for (int pass = 0; pass < 3; ++pass) {
        if (narrow) {
            rowPass<Pixel, std::uint16_t>(bits, w, h, stride, radius);
            columnPass<std::uint16_t>(bits, bytes, h, stride, radius);
        } else {
            rowPass<Pixel, std::uint32_t>(bits, w, h, stride, radius);
            columnPass<std::uint32_t>(bits, bytes, h, stride, radius);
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
    blur<std::uint32_t>(image.bits(),
                        image.width(),
                        image.height(),
                        int(image.bytesPerLine()),
                        radiusPixels);
}

void SoftBlur::applyAlpha(QImage &alpha, double radiusPixels)
{
    if (alpha.isNull() || radiusPixels < 0.5)
        return;
    if (alpha.format() != QImage::Format_Alpha8)
        alpha = alpha.convertToFormat(QImage::Format_Alpha8);
    blur<std::uint8_t>(alpha.bits(),
                       alpha.width(),
                       alpha.height(),
                       int(alpha.bytesPerLine()),
                       radiusPixels);
}
