#include "Faces/OpaqueBlur.h"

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

// Division by the window as a multiplication, several times faster than the
// divide in the inner loops. Exact for every sum of 8-bit values while the
// window is below 4104 pixels; wider ones are at most one level off.
class Divider
{
public:
    explicit Divider(int window)
        : m_multiplier(((std::uint64_t(1) << 32) + std::uint64_t(window) - 1)
                       / std::uint64_t(window))
    {}
    int operator()(int sum) const { return int((std::uint64_t(sum) * m_multiplier) >> 32); }

private:
    std::uint64_t m_multiplier;
};

// One box pass along a line of `count` pixels `stride` apart, edges clamped.
void boxLine(const QRgb *in, QRgb *out, int count, int stride, int half)
{
    if (half <= 0) {
        for (int i = 0; i < count; ++i)
            out[i * stride] = in[i * stride];
        return;
    }
    const Divider divide(2 * half + 1);
    auto at = [&](int i) { return in[std::clamp(i, 0, count - 1) * stride]; };
    int r = 0, g = 0, b = 0;
    for (int i = -half; i <= half; ++i) {
        const QRgb p = at(i);
        r += qRed(p);
        g += qGreen(p);
        b += qBlue(p);
    }
    for (int i = 0; i < count; ++i) {
        out[i * stride] = qRgb(divide(r), divide(g), divide(b));
        const QRgb add = at(i + half + 1);
        const QRgb drop = at(i - half);
        r += qRed(add) - qRed(drop);
        g += qGreen(add) - qGreen(drop);
        b += qBlue(add) - qBlue(drop);
    }
}

// The same pass down every column at once, a row at a time, so memory is
// read in order.
void boxColumns(const QImage &in, QImage &out, int half)
{
    const int width = in.width();
    const int height = in.height();
    if (half <= 0) {
        out = in.copy();
        return;
    }
    const Divider divide(2 * half + 1);
    std::vector<int> r(width), g(width), b(width);
    auto row = [&](int y) {
        return reinterpret_cast<const QRgb *>(in.constScanLine(std::clamp(y, 0, height - 1)));
    };
    for (int i = -half; i <= half; ++i) {
        const QRgb *line = row(i);
        for (int x = 0; x < width; ++x) {
            r[x] += qRed(line[x]);
            g[x] += qGreen(line[x]);
            b[x] += qBlue(line[x]);
        }
    }
    for (int y = 0; y < height; ++y) {
        auto *target = reinterpret_cast<QRgb *>(out.scanLine(y));
        const QRgb *add = row(y + half + 1);
        const QRgb *drop = row(y - half);
        for (int x = 0; x < width; ++x) {
            target[x] = qRgb(divide(r[x]), divide(g[x]), divide(b[x]));
            r[x] += qRed(add[x]) - qRed(drop[x]);
            g[x] += qGreen(add[x]) - qGreen(drop[x]);
            b[x] += qBlue(add[x]) - qBlue(drop[x]);
        }
    }
}

} // namespace

QImage OpaqueBlur::apply(const QImage &image, double radiusPixels)
{
    QImage a = image.convertToFormat(QImage::Format_RGB32);
    if (a.isNull() || radiusPixels < 0.5)
        return a;
    QImage b(a.size(), QImage::Format_RGB32);
    b.setDevicePixelRatio(a.devicePixelRatio());
    const int width = a.width();
    const int height = a.height();
    for (int half : boxes(radiusPixels)) {
        half = std::min(half, std::max(width, height));
        for (int y = 0; y < height; ++y) {
            boxLine(reinterpret_cast<const QRgb *>(a.constScanLine(y)),
                    reinterpret_cast<QRgb *>(b.scanLine(y)),
                    width,
                    1,
                    half);
        }
        boxColumns(b, a, half);
    }
    return a;
}
