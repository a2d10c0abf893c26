/*
 * Stretches an image to the size of a target by bilinear sampling, split into one pass across and
 * one down. For each axis, prepare works out the two source neighbours and the weight of every
 * target pixel; scale then walks the target rows from the top, gets the source rows it needs from
 * scaledRow at target width and blends them in pairs. The axis tables, cached rows and scratch
 * rows stay in the object between calls, so repeated calls of one size reuse them, and two threads
 * must not share one object.
 */
#include "Faces/Upscale.h"

#include "Faces/WideVectors.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Byte-wise a + (b - a) · weight / 256. The fixed-length inner loop is what
// lets the compiler vectorise it at -O2; 16-bit arithmetic is enough
// because 255 · 256 + 128 fits.
VELMARCH_WIDE_VECTORS void blendRows(const std::uint8_t *__restrict a,
                                     const std::uint8_t *__restrict b,
                                     std::uint8_t *__restrict out,
                                     int bytes,
                                     std::uint16_t weight)
{
    constexpr int Block = 64;
    // The weight has to lie in 0 to 256. At 0 the result is exactly a, as (a · 256 + 128) >> 8
    // gives a back.
    const std::uint16_t inverse = std::uint16_t(256 - weight);
    int i = 0;
    for (; i + Block <= bytes; i += Block) {
        for (int j = 0; j < Block; ++j) {
            // Adding 128 rounds to the nearest value: a = 10, b = 20 and weight 64 give (1920 +
            // 1280 + 128) >> 8 = 13, for 12.5.
            out[i + j] = std::uint8_t(std::uint16_t(a[i + j] * inverse + b[i + j] * weight + 128)
                                      >> 8);
        }
    }
    for (; i < bytes; ++i)
        out[i] = std::uint8_t(std::uint16_t(a[i] * inverse + b[i] * weight + 128) >> 8);
}

// The same with a weight of its own for every byte.
VELMARCH_WIDE_VECTORS void blendBytes(const std::uint8_t *__restrict a,
                                      const std::uint8_t *__restrict b,
                                      const std::uint16_t *__restrict weights,
                                      std::uint8_t *__restrict out,
                                      int bytes)
{
    constexpr int Block = 64;
    auto one = [&](int i) {
        const std::uint16_t w = weights[i];
        out[i] = std::uint8_t(std::uint16_t(a[i] * std::uint16_t(256 - w) + b[i] * w + 128) >> 8);
    };
    int i = 0;
    for (; i + Block <= bytes; i += Block) {
        for (int j = 0; j < Block; ++j)
            one(i + j);
    }
    for (; i < bytes; ++i)
        one(i);
}

} // namespace

// The extent is the number of source pixels the target spans, counted from the first. One below
// the length crops the far end; one above it repeats the last pixel there.
void Upscale::Axis::prepare(int length, double newExtent, int targetLength)
{
    if (sourceLength == length && extent == newExtent && int(first.size()) == targetLength)
        return;
    sourceLength = length;
    extent = newExtent;
    first.resize(targetLength);
    second.resize(targetLength);
    weight.resize(targetLength);
    // Pixel centres map onto pixel centres, as in Qt's bilinear sampling.
    const double step = newExtent / targetLength;
    for (int t = 0; t < targetLength; ++t) {
        // Positions carry 8 fractional bits. With extent 4 and 8 target pixels the step is 0.5: t
        // = 1 lands on 0.25, so fixed is 64, index 0 and weight 64. t = 0 gives -64 and index -1,
        // which the clamp below turns into pixel 0 alone.
        const int fixed = int(std::floor(((t + 0.5) * step - 0.5) * 256));
        int index = fixed >> 8;
        int w = fixed & 255;
        if (index < 0) {
            index = 0;
            w = 0;
        } else if (index >= length - 1) {
            index = length - 1;
            w = 0;
        }
        first[t] = index;
        // Clamped even where the weight is 0, because scaledRow reads both neighbours regardless
        // of the weight.
        second[t] = std::min(index + 1, length - 1);
        weight[t] = std::uint16_t(w);
    }
    // Neighbours move forward monotonically: consecutive target pixels that
    // share them form a run.
    runFirst.clear();
    runSecond.clear();
    runEnd.clear();
    for (int t = 0; t < targetLength; ++t) {
        // For 4 source and 8 target pixels the runs end at 3, 5, 7 and 8, so scaledRow loads each
        // pair once.
        if (runFirst.empty() || runFirst.back() != first[t] || runSecond.back() != second[t]) {
            runFirst.push_back(first[t]);
            runSecond.push_back(second[t]);
            runEnd.push_back(t + 1);
        } else {
            runEnd.back() = t + 1;
        }
    }
    byteWeight.resize(size_t(targetLength) * 4);
    for (size_t i = 0; i < byteWeight.size(); ++i)
        byteWeight[i] = weight[i / 4];
}

// Needs m_x prepared for this source. The returned pointer holds good until the same slot is
// filled again.
const std::uint32_t *Upscale::scaledRow(const QImage &source, int row, int slot)
{
    const size_t width = m_x.first.size();
    std::vector<std::uint32_t> &out = m_rows[slot];
    out.resize(width);
    m_left.resize(width);
    m_right.resize(width);
    // Spreading the two neighbours of each run first leaves a plain blend
    // that vectorises.
    const auto *in = reinterpret_cast<const std::uint32_t *>(source.constScanLine(row));
    std::uint32_t *left = m_left.data();
    std::uint32_t *right = m_right.data();
    int x = 0;
    for (size_t run = 0; run < m_x.runEnd.size(); ++run) {
        const std::uint32_t p = in[m_x.runFirst[run]];
        const std::uint32_t q = in[m_x.runSecond[run]];
        for (const int end = m_x.runEnd[run]; x < end; ++x) {
            left[x] = p;
            right[x] = q;
        }
    }
    blendBytes(reinterpret_cast<const std::uint8_t *>(m_left.data()),
               reinterpret_cast<const std::uint8_t *>(m_right.data()),
               m_x.byteWeight.data(),
               reinterpret_cast<std::uint8_t *>(out.data()),
               int(width * 4));
    m_cached[slot] = row;
    return out.data();
}

void Upscale::scale(const QImage &source, QImage &target)
{
    scale(source, QSizeF(source.size()), target);
}

void Upscale::scale(const QImage &given, QSizeF extent, QImage &target)
{
    if (given.isNull() || target.isNull() || extent.isEmpty())
        return;
    // Both formats hold four bytes a pixel, and premultiplied colour can be blended channel by
    // channel without transparent pixels tinting their neighbours.
    const QImage source = given.format() == QImage::Format_RGB32
                                  || given.format() == QImage::Format_ARGB32_Premultiplied
                              ? given
                              : given.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = target.width();
    const int height = target.height();
    m_x.prepare(source.width(), extent.width(), width);
    m_y.prepare(source.height(), extent.height(), height);
    // The axis tables may outlive a call, but the rows hold pixels of the previous image; -1
    // matches no row.
    m_cached[0] = m_cached[1] = -1;

    // Rows come in order, so two cached rows serve every target row; a row
    // is only scaled across when a target row first needs it.
    auto rowFor = [&](int row, int keep) -> const std::uint32_t * {
        for (int slot = 0; slot < 2; ++slot) {
            if (m_cached[slot] == row)
                return m_rows[slot].data();
        }
        // Fills the slot that doesn't hold the other row of the pair. Going from rows 3 and 4 to 4
        // and 5, row 4 is found and row 5 replaces 3.
        return scaledRow(source, row, m_cached[0] == keep ? 1 : 0);
    };
    const int bytes = width * 4;
    for (int y = 0; y < height; ++y) {
        const int top = m_y.first[y];
        const int bottom = m_y.second[y];
        const std::uint16_t weight = m_y.weight[y];
        auto *out = target.scanLine(y);
        const std::uint32_t *upper = rowFor(top, bottom);
        // A plain copy equals the blend here, and the lower row needn't be scaled at all.
        if (weight == 0) {
            std::memcpy(out, upper, size_t(bytes));
            continue;
        }
        const std::uint32_t *lower = rowFor(bottom, top);
        blendRows(reinterpret_cast<const std::uint8_t *>(upper),
                  reinterpret_cast<const std::uint8_t *>(lower),
                  out,
                  bytes,
                  weight);
    }
}
