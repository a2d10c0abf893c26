#include "Faces/Kit/Upscale.h"

#include "Faces/Kit/DirectPixels.h"
#include "Faces/Kit/WideVectors.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Byte-wise a + (b - a) · weight / 256. The fixed-length inner loops are
// what lets the compiler vectorise them at -O2; 16-bit arithmetic is
// enough because 255 · 256 + 128 fits. Long blocks for whole rows, short
// ones for the narrow runs of a region's band.
VELMARCH_WIDE_VECTORS void blendRows(const std::uint8_t *__restrict a,
                                     const std::uint8_t *__restrict b,
                                     std::uint8_t *__restrict out,
                                     int bytes,
                                     std::uint16_t weight)
{
    const std::uint16_t inverse = std::uint16_t(256 - weight);
    auto one = [&](int i) {
        out[i] = std::uint8_t(std::uint16_t(a[i] * inverse + b[i] * weight + 128) >> 8);
    };
    constexpr int Long = 64;
    constexpr int Short = 16;
    int i = 0;
    for (; i + Long <= bytes; i += Long) {
        for (int j = 0; j < Long; ++j)
            one(i + j);
    }
    for (; i + Short <= bytes; i += Short) {
        for (int j = 0; j < Short; ++j)
            one(i + j);
    }
    for (; i < bytes; ++i)
        one(i);
}

#if defined(__x86_64__)
// Runs shorter than this are left to the cache: a narrow part of a row
// would be read back by the next paint anyway.
constexpr int StreamedBytes = 1024;

// a · (256 - w) + b · w + 128 in 16-bit lanes, which it fits unsigned, then
// shifted down logically.
__attribute__((target("avx2"))) inline __m256i blendWords(__m256i a,
                                                          __m256i b,
                                                          __m256i inverse,
                                                          __m256i weight)
{
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(a, inverse),
                                         _mm256_mullo_epi16(b, weight));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}

// blendRows for a window's buffer, which this process writes and never
// reads back: streaming stores skip reading each line into the cache first,
// which is most of the cost of a whole screen of rows. Same results.
__attribute__((target("avx2"))) void blendRowsStreamed(const std::uint8_t *__restrict a,
                                                       const std::uint8_t *__restrict b,
                                                       std::uint8_t *__restrict out,
                                                       int bytes,
                                                       std::uint16_t weight)
{
    // Streaming stores want whole aligned lines.
    const int head = std::min(bytes, int((32 - (reinterpret_cast<std::uintptr_t>(out) & 31)) & 31));
    blendRows(a, b, out, head, weight);
    const __m256i inverse = _mm256_set1_epi16(short(256 - weight));
    const __m256i ahead = _mm256_set1_epi16(short(weight));
    const __m256i zero = _mm256_setzero_si256();
    int i = head;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + i));
        const __m256i low = blendWords(_mm256_unpacklo_epi8(x, zero),
                                       _mm256_unpacklo_epi8(y, zero),
                                       inverse,
                                       ahead);
        const __m256i high = blendWords(_mm256_unpackhi_epi8(x, zero),
                                        _mm256_unpackhi_epi8(y, zero),
                                        inverse,
                                        ahead);
        _mm256_stream_si256(reinterpret_cast<__m256i *>(out + i), _mm256_packus_epi16(low, high));
    }
    blendRows(a + i, b + i, out + i, bytes - i, weight);
}

// memcpy with the same streaming stores.
__attribute__((target("avx2"))) void copyStreamed(const std::uint8_t *__restrict in,
                                                  std::uint8_t *__restrict out,
                                                  int bytes)
{
    const int head = std::min(bytes, int((32 - (reinterpret_cast<std::uintptr_t>(out) & 31)) & 31));
    std::memcpy(out, in, size_t(head));
    int i = head;
    for (; i + 32 <= bytes; i += 32) {
        _mm256_stream_si256(reinterpret_cast<__m256i *>(out + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + i)));
    }
    std::memcpy(out + i, in + i, size_t(bytes - i));
}
#endif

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

// Each target pixel's two neighbours picked out of the source row, so the
// blend after it is a plain loop over whole rows.
void spreadPlain(const std::uint32_t *__restrict in,
                 const int *__restrict first,
                 const int *__restrict second,
                 std::uint32_t *__restrict left,
                 std::uint32_t *__restrict right,
                 int from,
                 int count)
{
    for (int x = from; x < count; ++x) {
        left[x] = in[first[x]];
        right[x] = in[second[x]];
    }
}

#if defined(__x86_64__)
// Scaling up, eight target pixels draw on at most eight source pixels in a
// row, so one load and two in-register shuffles pick their neighbours,
// which go straight into the blend instead of through rows of neighbours.
__attribute__((target("avx2"))) void scaleAcrossWide(const std::uint32_t *__restrict in,
                                                     int inLength,
                                                     const int *__restrict first,
                                                     const int *__restrict second,
                                                     const std::uint16_t *__restrict byteWeight,
                                                     std::uint32_t *__restrict out,
                                                     int count)
{
    const __m256i full = _mm256_set1_epi16(256);
    auto plain = [&](int from, int to) {
        std::uint32_t left[8];
        std::uint32_t right[8];
        spreadPlain(in, first + from, second + from, left, right, 0, to - from);
        blendBytes(reinterpret_cast<const std::uint8_t *>(left),
                   reinterpret_cast<const std::uint8_t *>(right),
                   byteWeight + size_t(from) * 4,
                   reinterpret_cast<std::uint8_t *>(out + from),
                   (to - from) * 4);
    };
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const int base = first[x];
        if (second[x + 7] - base >= 8 || base + 8 > inLength) {
            plain(x, x + 8);
            continue;
        }
        const __m256i offset = _mm256_set1_epi32(base);
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + base));
        const __m256i near = _mm256_sub_epi32(_mm256_loadu_si256(
                                                  reinterpret_cast<const __m256i *>(first + x)),
                                              offset);
        const __m256i far = _mm256_sub_epi32(_mm256_loadu_si256(
                                                 reinterpret_cast<const __m256i *>(second + x)),
                                             offset);
        const __m256i left = _mm256_permutevar8x32_epi32(pixels, near);
        const __m256i right = _mm256_permutevar8x32_epi32(pixels, far);
        // Four pixels' bytes per half, in order, each with its own weight.
        const auto *weights = reinterpret_cast<const __m256i *>(byteWeight + size_t(x) * 4);
        const __m256i w0 = _mm256_loadu_si256(weights);
        const __m256i w1 = _mm256_loadu_si256(weights + 1);
        const __m256i low = blendWords(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(left)),
                                       _mm256_cvtepu8_epi16(_mm256_castsi256_si128(right)),
                                       _mm256_sub_epi16(full, w0),
                                       w0);
        const __m256i high = blendWords(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(left, 1)),
                                        _mm256_cvtepu8_epi16(_mm256_extracti128_si256(right, 1)),
                                        _mm256_sub_epi16(full, w1),
                                        w1);
        // The pack works per half; the quarters come back in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xd8));
    }
    if (x < count)
        plain(x, count);
}
#endif

} // namespace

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
        second[t] = std::min(index + 1, length - 1);
        weight[t] = std::uint16_t(w);
    }
    byteWeight.resize(size_t(targetLength) * 4);
    for (size_t i = 0; i < byteWeight.size(); ++i)
        byteWeight[i] = weight[i / 4];
}

const std::uint32_t *Upscale::scaledRow(const QImage &source, int row, int slot, int from, int count)
{
    const size_t width = size_t(count);
    std::vector<std::uint32_t> &out = m_rows[slot];
    out.resize(width);
    const auto *in = reinterpret_cast<const std::uint32_t *>(source.constScanLine(row));
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) {
        scaleAcrossWide(in,
                        source.width(),
                        m_x.first.data() + from,
                        m_x.second.data() + from,
                        m_x.byteWeight.data() + size_t(from) * 4,
                        out.data(),
                        count);
        m_cached[slot] = row;
        return out.data();
    }
#endif
    m_left.resize(width);
    m_right.resize(width);
    // Spreading the two neighbours first leaves a plain blend that
    // vectorises.
    spreadPlain(in,
                m_x.first.data() + from,
                m_x.second.data() + from,
                m_left.data(),
                m_right.data(),
                0,
                count);
    blendBytes(reinterpret_cast<const std::uint8_t *>(m_left.data()),
               reinterpret_cast<const std::uint8_t *>(m_right.data()),
               m_x.byteWeight.data() + size_t(from) * 4,
               reinterpret_cast<std::uint8_t *>(out.data()),
               int(width * 4));
    m_cached[slot] = row;
    return out.data();
}

void Upscale::scale(const QImage &source, QImage &target)
{
    scale(source, QSizeF(source.size()), target);
}

void Upscale::scale(const QImage &source, QSizeF extent, QImage &target)
{
    scale(source, extent, target.size(), target, QPoint(), target.rect());
}

void Upscale::scale(
    const QImage &given, QSizeF extent, QSize size, QImage &target, QPoint origin, const QRect &area)
{
    scaleBand(given, extent, size, target, origin, std::span<const QRect>(&area, 1));
}

void Upscale::scaleBand(const QImage &given,
                        QSizeF extent,
                        QSize size,
                        QImage &target,
                        QPoint origin,
                        std::span<const QRect> areas)
{
    if (given.isNull() || target.isNull() || extent.isEmpty() || size.isEmpty()
        || target.depth() != 32 || areas.empty())
        return;
    const QRect bounds = target.rect().intersected(QRect(origin, size));
    // The areas share their rows; each is cut to the picture and the target.
    QRect shown;
    for (const QRect &area : areas)
        shown |= area & bounds;
    if (shown.isEmpty())
        return;
    const QImage source = given.format() == QImage::Format_RGB32
                                  || given.format() == QImage::Format_ARGB32_Premultiplied
                              ? given
                              : given.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_x.prepare(source.width(), extent.width(), size.width());
    m_y.prepare(source.height(), extent.height(), size.height());
    m_cached[0] = m_cached[1] = -1;

    // Source rows are scaled across once for the whole band.
    const int from = shown.left() - origin.x();
    const int count = shown.width();
    auto rowFor = [&](int row, int keep) -> const std::uint32_t * {
        for (int slot = 0; slot < 2; ++slot) {
            if (m_cached[slot] == row)
                return m_rows[slot].data();
        }
        return scaledRow(source, row, m_cached[0] == keep ? 1 : 0, from, count);
    };
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    const bool streamed = m_streamed && wide;
#endif
    for (int y = shown.top(); y <= shown.bottom(); ++y) {
        // Paired rows follow the picture's rows, so an area comes out as
        // the same part of the whole.
        const int row = m_rowPairs ? (y - origin.y()) & ~1 : y - origin.y();
        const int top = m_y.first[row];
        const int bottom = m_y.second[row];
        const std::uint16_t weight = m_y.weight[row];
        const std::uint32_t *upper = rowFor(top, bottom);
        const std::uint32_t *lower = weight == 0 ? upper : rowFor(bottom, top);
        auto *line = reinterpret_cast<std::uint32_t *>(target.scanLine(y));
        for (const QRect &area : areas) {
            const QRect part = area & bounds;
            if (part.isEmpty() || y < part.top() || y > part.bottom())
                continue;
            const int offset = part.left() - shown.left();
            auto *out = reinterpret_cast<std::uint8_t *>(line + part.left());
            const int bytes = part.width() * 4;
            const auto *a = reinterpret_cast<const std::uint8_t *>(upper + offset);
            const auto *b = reinterpret_cast<const std::uint8_t *>(lower + offset);
#if defined(__x86_64__)
            if (streamed && bytes >= StreamedBytes) {
                if (weight == 0)
                    copyStreamed(a, out, bytes);
                else
                    blendRowsStreamed(a, b, out, bytes, weight);
                continue;
            }
#endif
            if (weight == 0)
                std::memcpy(out, a, size_t(bytes));
            else
                blendRows(a, b, out, bytes, weight);
        }
    }
#if defined(__x86_64__)
    // Streamed rows are seen by whoever reads the buffer next.
    if (streamed)
        _mm_sfence();
#endif
}

QRect Upscale::reach(const QRect &from, QSizeF extent, QSize size) const
{
    if (from.isEmpty() || extent.isEmpty() || size.isEmpty())
        return {};
    // A target pixel blends the source pixel its centre falls at and the
    // next one, as prepare() places them; the edges repeat.
    const auto along = [](int first, int last, double length, int targetLength) {
        const double step = length / targetLength;
        const int lastSource = int(std::ceil(length)) - 1;
        const int low = first <= 0 ? 0 : int(std::floor((first - 0.5) / step - 0.5)) - 1;
        const int high = last >= lastSource ? targetLength - 1
                                            : int(std::ceil((last + 1.5) / step - 0.5)) + 1;
        return std::pair(std::clamp(low, 0, targetLength - 1),
                         std::clamp(high, 0, targetLength - 1));
    };
    const auto [left, right] = along(from.left(), from.right(), extent.width(), size.width());
    auto [top, bottom] = along(from.top(), from.bottom(), extent.height(), size.height());
    if (m_rowPairs) {
        // Each pair of rows takes the upper one's blend.
        top &= ~1;
        bottom = std::min(bottom | 1, size.height() - 1);
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

bool Upscale::scaleInto(
    QPainter &painter, const QRectF &bounds, QSize pixels, const QImage &source, QSizeF extent)
{
    if (source.format() != QImage::Format_RGB32)
        return false;
    const std::optional<DirectPixels::Target> direct = DirectPixels::target(painter,
                                                                            DirectPixels::Use::Copy,
                                                                            true);
    if (!direct || direct->opacity < 256)
        return false;
    const QRectF target = direct->transform.mapRect(bounds);
    const QPoint origin(qRound(target.left()), qRound(target.top()));
    const QSize size(qCeil(target.width()), qCeil(target.height()));
    if (size != pixels)
        return false;
    // A region keeps its rectangles in bands of equal rows: each band is
    // scaled at once.
    const QRegion allowed = direct->allowed & QRect(origin, size);
    const QRect *band = allowed.begin();
    for (const QRect *rect = allowed.begin(); rect != allowed.end(); ++rect) {
        const QRect *next = rect + 1;
        if (next == allowed.end() || next->top() != band->top()
            || next->bottom() != band->bottom()) {
            m_streamed = true;
            scaleBand(source, extent, size, *direct->image, origin, std::span(band, next));
            m_streamed = false;
            band = next;
        }
    }
    return true;
}
