#include "Faces/Kit/OpaqueBlur.h"

#include "Faces/Kit/WideVectors.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Box half-widths whose three passes approximate a Gaussian of this sigma.
std::array<int, 3> boxes(double sigma)
{
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = std::round((12.0 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9.0)
                                / (-4.0 * lower - 4.0));
    std::array<int, 3> half{};
    for (int i = 0; i < 3; ++i)
        half[i] = ((i < m ? lower : upper) - 1) / 2;
    return half;
}

// Division by the window as a multiplication, several times faster than a
// divide and vectorisable. Exact: the half added keeps the quotient at least
// 1 / (2 · 255 · window) away from the next whole number, far more than the
// float's rounding.
inline std::uint32_t divided(std::uint32_t sum, float inverse)
{
    return std::uint32_t((float(int(sum)) + 0.5f) * inverse);
}

// One row of the column pass: writes the averages, then moves every sum one
// row down. Sums only grow back from what they lost, so unsigned wrapping in
// between is harmless.
VELMARCH_WIDE_VECTORS void stepRow(std::uint32_t *__restrict target,
                                   const std::uint32_t *__restrict add,
                                   const std::uint32_t *__restrict drop,
                                   std::uint32_t *__restrict r,
                                   std::uint32_t *__restrict g,
                                   std::uint32_t *__restrict b,
                                   int width,
                                   float inverse)
{
    for (int x = 0; x < width; ++x) {
        target[x] = 0xff000000u | divided(r[x], inverse) << 16 | divided(g[x], inverse) << 8
                    | divided(b[x], inverse);
        r[x] += ((add[x] >> 16) & 0xff) - ((drop[x] >> 16) & 0xff);
        g[x] += ((add[x] >> 8) & 0xff) - ((drop[x] >> 8) & 0xff);
        b[x] += (add[x] & 0xff) - (drop[x] & 0xff);
    }
}

// One box pass down every column of a width × height block, a row at a time
// so memory is read in order; rows past the edges repeat the edge.
void boxColumns(const std::uint32_t *in,
                std::uint32_t *out,
                int width,
                int height,
                int half,
                std::vector<std::uint32_t> &sums)
{
    if (half <= 0) {
        std::copy_n(in, size_t(width) * size_t(height), out);
        return;
    }
    const float multiplier = 1.0f / float(2 * half + 1);
    sums.assign(size_t(width) * 3, 0);
    std::uint32_t *__restrict r = sums.data();
    std::uint32_t *__restrict g = r + width;
    std::uint32_t *__restrict b = g + width;
    auto row = [&](int y) { return in + size_t(std::clamp(y, 0, height - 1)) * size_t(width); };
    for (int i = -half; i <= half; ++i) {
        const std::uint32_t *line = row(i);
        for (int x = 0; x < width; ++x) {
            r[x] += (line[x] >> 16) & 0xff;
            g[x] += (line[x] >> 8) & 0xff;
            b[x] += line[x] & 0xff;
        }
    }
    for (int y = 0; y < height; ++y) {
        std::uint32_t *target = out + size_t(y) * size_t(width);
        const std::uint32_t *add = row(y + half + 1);
        const std::uint32_t *drop = row(y - half);
        stepRow(target, add, drop, r, g, b, width, multiplier);
    }
}

// out becomes in turned about its diagonal: height × width.
void transpose(const std::uint32_t *in, qsizetype inStride, int width, int height, std::uint32_t *out)
{
    // Small tiles keep both sides in the cache.
    constexpr int Tile = 16;
    for (int y0 = 0; y0 < height; y0 += Tile) {
        for (int x0 = 0; x0 < width; x0 += Tile) {
            const int y1 = std::min(height, y0 + Tile);
            const int x1 = std::min(width, x0 + Tile);
            for (int y = y0; y < y1; ++y) {
                const std::uint32_t *line = in + y * inStride;
                for (int x = x0; x < x1; ++x)
                    out[size_t(x) * size_t(height) + size_t(y)] = line[x];
            }
        }
    }
}

} // namespace

QImage OpaqueBlur::apply(const QImage &image, double radiusPixels)
{
    Buffers buffers;
    QImage result;
    apply(image, radiusPixels, buffers, result);
    return result;
}

void OpaqueBlur::apply(const QImage &image, double radiusPixels, Buffers &buffers, QImage &result)
{
    const QImage source = image.format() == QImage::Format_RGB32
                              ? image
                              : image.convertToFormat(QImage::Format_RGB32);
    if (source.isNull() || radiusPixels < 0.5) {
        result = source;
        return;
    }
    const int width = source.width();
    const int height = source.height();
    const std::array<int, 3> halves = boxes(radiusPixels);
    const size_t pixels = size_t(width) * size_t(height);
    std::vector<std::uint32_t> &a = buffers.a;
    std::vector<std::uint32_t> &b = buffers.b;
    a.resize(pixels);
    b.resize(pixels);
    // The passes across run down the columns of the turned image, so every
    // pass is the same vectorised column pass; box passes along the two axes
    // may go in any order.
    transpose(reinterpret_cast<const std::uint32_t *>(source.constBits()),
              source.bytesPerLine() / 4,
              width,
              height,
              a.data());
    for (int half : halves) {
        boxColumns(a.data(),
                   b.data(),
                   height,
                   width,
                   std::min(half, std::max(width, height)),
                   buffers.sums);
        std::swap(a, b);
    }
    transpose(a.data(), height, height, width, b.data());
    std::swap(a, b);
    for (int half : halves) {
        boxColumns(a.data(),
                   b.data(),
                   width,
                   height,
                   std::min(half, std::max(width, height)),
                   buffers.sums);
        std::swap(a, b);
    }
    if (result.size() != source.size() || result.format() != QImage::Format_RGB32)
        result = QImage(source.size(), QImage::Format_RGB32);
    result.setDevicePixelRatio(source.devicePixelRatio());
    for (int y = 0; y < height; ++y)
        std::copy_n(a.data() + size_t(y) * size_t(width),
                    width,
                    reinterpret_cast<std::uint32_t *>(result.scanLine(y)));
}
