/*
 * Blends 32-bit premultiplied pixels straight into the QImage behind a painter. target() checks
 * whether that image can be written and gathers its transform, allowed region and opacity;
 * layOver() cuts the source to that region and copies each row or hands it to blendOver(). Rows at
 * full opacity go through blendRun(), weaker ones through the SSE2 or plain loop. Opacity counts
 * to 256 and pixel alpha to 255, so each has its own multiply.
 */
#include "Faces/Kit/DirectPixels.h"

#include "Faces/Kit/WideVectors.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace DirectPixels {

namespace {

// Each channel times a of 256.
inline std::uint32_t byteMul256(std::uint32_t x, std::uint32_t a)
{
    // Two channels share one multiply, each with eight spare bits above it. With a = 128, a
    // channel of 200 gives 25600 >> 8 = 100.
    const std::uint32_t rb = (((x & 0xff00ff) * a) >> 8) & 0xff00ff;
    // These two channels were shifted down first, so the product already stands in their own place
    // and needs only the mask.
    const std::uint32_t ag = (((x >> 8) & 0xff00ff) * a) & 0xff00ff00;
    return ag | rb;
}

// Blends go eight pixels at a time, a block in wide vectors.
constexpr int Block = 8;

inline bool isClear(const std::uint32_t *block)
{
    std::uint32_t any = 0;
    for (int j = 0; j < Block; ++j)
        any |= block[j];
    return any == 0;
}

// Premultiplied pixels laid over as they are, with no test per pixel: an
// opaque one leaves none of the target and a clear one all of it, as the
// multiply by 255 - alpha gives exactly. A block of clear ones, common
// around glyphs, leaves the target unread.
VELMARCH_WIDE_VECTORS void blendRun(std::uint32_t *__restrict target,
                                    const std::uint32_t *__restrict source,
                                    int count)
{
    int i = 0;
    for (; i + Block <= count; i += Block) {
        if (isClear(source + i))
            continue;
        for (int j = 0; j < Block; ++j)
            target[i + j] = over(source[i + j], target[i + j]);
    }
    // The last pixels, fewer than a block, go one by one.
    for (; i < count; ++i)
        target[i] = over(source[i], target[i]);
}

// Layers laid this way are mostly clear (motes): a block of clear pixels is
// a copy of what is under it.
VELMARCH_WIDE_VECTORS void blendOntoRun(std::uint32_t *__restrict target,
                                        const std::uint32_t *__restrict source,
                                        const std::uint32_t *__restrict under,
                                        int count)
{
    int i = 0;
    for (; i + Block <= count; i += Block) {
        if (isClear(source + i)) {
            for (int j = 0; j < Block; ++j)
                target[i + j] = under[i + j];
            continue;
        }
        for (int j = 0; j < Block; ++j)
            target[i + j] = over(source[i + j], under[i + j]);
    }
    for (; i < count; ++i)
        target[i] = over(source[i], under[i]);
}

} // namespace

std::optional<Target> target(const QPainter &painter, Use use, bool scaled)
{
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    QPaintDevice *device = engine->paintDevice();
    // The cast below is unchecked, so the device must be known to be an image first.
    if (!device || device->devType() != QInternal::Image)
        return std::nullopt;
    auto *image = static_cast<QImage *>(device);
    const QImage::Format format = image->format();
    // Straight ARGB32 passes only for Use::Copy, since an opaque pixel has the same value with and
    // without premultiplication.
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied
        && (use != Use::Copy || format != QImage::Format_ARGB32))
        return std::nullopt;
    const QTransform transform = painter.deviceTransform();
    if (scaled) {
        // A mirrored or uneven scale is refused too.
        if (transform.type() > QTransform::TxScale || transform.m11() <= 0
            || transform.m11() != transform.m22())
            return std::nullopt;
    } else if (transform.type() > QTransform::TxTranslate) {
        return std::nullopt;
    }
    QRegion allowed(image->rect());
    // The painter's clip is in logical coordinates and must be mapped before it meets the image's
    // rectangle.
    if (painter.hasClipping())
        allowed &= transform.map(painter.clipRegion());
    // A window's painter is mostly clipped to just its paint event's region,
    // the system clip: intersecting two regions of many small rectangles
    // again costs more than seeing they are the same.
    const QRegion system = engine->systemClip();
    // An empty system clip means that none is set, so it must not empty the allowed region.
    if (!system.isEmpty() && allowed != system)
        allowed &= system;
    // An opacity of 0.5 becomes 128. One below 1/512 rounds to 0, and layOver() then draws
    // nothing.
    const int opacity = int(std::lround(std::clamp(painter.opacity(), 0.0, 1.0) * 256));
    // Copying at part opacity would need a blend, which straight alpha rules out.
    if (use == Use::Copy && opacity < 256 && format == QImage::Format_ARGB32)
        return std::nullopt;
    return Target{image, transform, allowed, opacity};
}

void blendOver(std::uint32_t *target, const std::uint32_t *source, int count, int alpha)
{
    alpha = std::clamp(alpha, 0, 256);
    if (alpha == 0)
        return;
    if (alpha == 256) {
        blendRun(target, source, count);
        return;
    }
    int i = 0;
#if defined(__SSE2__)
    // Four at a time with the same rounding as the plain code below.
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i constant = _mm_set1_epi16(short(alpha));
    // Multiplies by a of 255 with byteMul's rounding. For d = 200 and a = 128, t is 25600; adding
    // 100 and 128 gives 25828, and the shift leaves 100. The largest possible sum, 65407, still
    // fits sixteen bits.
    const auto times = [&](__m128i d, __m128i a) {
        const __m128i t = _mm_mullo_epi16(d, a);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8);
    };
    // Truncates as byteMul256 does, so a pixel comes out the same here as in the plain loop that
    // takes the remainder.
    const auto scaledBy = [&](__m128i s) {
        const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), constant), 8);
        const __m128i high = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), constant),
                                            8);
        return _mm_packus_epi16(low, high);
    };
    for (; i + 4 <= count; i += 4) {
        // A row may begin at any pixel, hence the unaligned load.
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + i));
        if (alpha < 256)
            s = scaledBy(s);
        const __m128i sourceAlpha = _mm_srli_epi32(s, 24);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sourceAlpha, full)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(target + i), s);
            continue;
        }
        // Tested after scaling: at alpha 1 even an opaque source has 255 >> 8 = 0 left and changes
        // nothing.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sourceAlpha, zero)) == 0xffff)
            continue;
        auto *at = reinterpret_cast<__m128i *>(target + i);
        const __m128i d = _mm_loadu_si128(at);
        // The pack leaves one 255 - alpha per pixel in sixteen bits; the unpacks then repeat it
        // for all four channels.
        const __m128i inverse = _mm_packs_epi32(_mm_sub_epi32(full, sourceAlpha), zero);
        const __m128i spread = _mm_unpacklo_epi16(inverse, inverse);
        const __m128i low = times(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(spread, spread));
        const __m128i high = times(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(spread, spread));
        // The bytewise add would wrap past 255. Premultiplied input prevents that: a source
        // channel is at most its alpha, and the scaled target at most 255 minus it.
        _mm_storeu_si128(at, _mm_add_epi8(s, _mm_packus_epi16(low, high)));
    }
#endif
    for (; i < count; ++i) {
        std::uint32_t s = source[i];
        if (alpha < 256)
            s = byteMul256(s, std::uint32_t(alpha));
        const std::uint32_t a = s >> 24;
        if (a == 0xff)
            target[i] = s;
        else if (a != 0)
            target[i] = s + byteMul(target[i], 255 - a);
    }
}

// The target must not overlap `source` or `under`: the block loop takes them as restrict pointers,
// and the memcpy path writes the target before the source is read.
void blendOnto(std::uint32_t *target,
               const std::uint32_t *source,
               const std::uint32_t *under,
               int count,
               int alpha)
{
    if (alpha >= 256) {
        blendOntoRun(target, source, under, count);
        return;
    }
    // A negative count would turn into a huge size, hence the max.
    std::memcpy(target, under, std::size_t(std::max(count, 0)) * 4);
    blendOver(target, source, count, alpha);
}

void layOver(const Target &target, const QImage &source, QPoint origin, const QRect &from)
{
    if (!target.image || source.isNull() || source.depth() != 32 || target.opacity <= 0)
        return;
    const int alpha = target.opacity;
    const bool opaque = !source.hasAlphaChannel() && alpha >= 256;
    // Cutting to source.rect() keeps reads inside the source; the allowed region limits the
    // writes.
    const QRect part = from & source.rect();
    const QRegion reach = target.allowed & QRegion(part.translated(origin));
    auto *pixels = reinterpret_cast<std::uint32_t *>(target.image->bits());
    const qsizetype stride = target.image->bytesPerLine() / 4;
    for (const QRect &area : reach) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            std::uint32_t *out = pixels + qsizetype(y) * stride + area.left();
            // With the origin at (10, 20), image pixel (15, 22) reads column 5 of source row 2.
            const auto *in = reinterpret_cast<const std::uint32_t *>(
                                 source.constScanLine(y - origin.y()))
                             + (area.left() - origin.x());
            if (opaque)
                std::memcpy(out, in, std::size_t(area.width()) * 4);
            else
                blendOver(out, in, area.width(), alpha);
        }
    }
}

void layOver(const Target &target, const QImage &source, QPoint origin)
{
    layOver(target, source, origin, source.rect());
}

bool layOver(QPainter &painter, const QImage &source, QPointF at)
{
    // Pixels are laid one to one, so a source with another pixel ratio is left to the painter.
    if (source.devicePixelRatio() != 1
        || (source.format() != QImage::Format_ARGB32_Premultiplied
            && source.format() != QImage::Format_RGB32))
        return false;
    const std::optional<Target> direct = target(painter, Use::Blend);
    if (!direct)
        return false;
    // The target was asked for without `scaled`, so the transform is at most a move and one mapped
    // corner places the whole source. A corner at 10.4 lands on pixel 10.
    const QPointF corner = direct->transform.map(at);
    layOver(*direct, source, QPoint(qRound(corner.x()), qRound(corner.y())));
    return true;
}

} // namespace DirectPixels
