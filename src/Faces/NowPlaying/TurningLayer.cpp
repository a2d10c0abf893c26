#include "Faces/NowPlaying/TurningLayer.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Two pixels mixed, f of 256 of the second; two channels at a time.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t f)
{
    const std::uint32_t g = 256 - f;
    const std::uint32_t rb = (((a & 0xff00ff) * g + (b & 0xff00ff) * f) >> 8) & 0xff00ff;
    const std::uint32_t ag = (((a >> 8) & 0xff00ff) * g + ((b >> 8) & 0xff00ff) * f) & 0xff00ff00;
    return rb | ag;
}

// One channel of the picture for content channel c, from its three probes;
// without branches, as c changes from pixel to pixel.
inline std::uint32_t follow(int c, int black, int grey, int white)
{
    const int low = std::min(c, TurningLayer::Grey);
    const int high = std::max(c - TurningLayer::Grey, 0);
    const int v = black + (((grey - black) * low * 512 + (white - grey) * high * 516) >> 16);
    return std::uint32_t(std::clamp(v, 0, 255));
}

// Rounded to the nearest whole number, halves up; what std::lround gives
// here (positions are far from its other halves) without a library call
// for every run.
inline int nearest(double v)
{
    const double up = v + 0.5;
    const int whole = int(up);
    return double(whole) > up ? whole - 1 : whole;
}

inline std::uint32_t channel(std::uint32_t p, int shift)
{
    return (p >> shift) & 0xff;
}

// One run of turning pixels along a row: the content point of the first
// pixel and the step to the next, in 16.16 source pixels.
struct Run
{
    std::uint32_t *out;
    const std::uint32_t *black, *grey, *white;
    int count;
    int sx, sy;
};

struct Source
{
    const std::uint32_t *pixels;
    qsizetype stride;
    int maxX, maxY;
    int stepX, stepY;
};

void turnPortable(const Source &s, Run run)
{
    for (int i = 0; i < run.count; ++i, run.sx += s.stepX, run.sy += s.stepY) {
        const int cx = std::clamp(run.sx, 0, s.maxX);
        const int cy = std::clamp(run.sy, 0, s.maxY);
        const std::uint32_t *p = s.pixels + qsizetype(cy >> 16) * s.stride + (cx >> 16);
        const std::uint32_t fx = (cx >> 8) & 0xff;
        const std::uint32_t fy = (cy >> 8) & 0xff;
        const std::uint32_t c = mix(mix(p[0], p[1], fx), mix(p[s.stride], p[s.stride + 1], fx), fy);
        const std::uint32_t black = run.black[i], grey = run.grey[i], white = run.white[i];
        const auto one = [&](int shift) {
            return follow(int(channel(c, shift)),
                          int(channel(black, shift)),
                          int(channel(grey, shift)),
                          int(channel(white, shift)));
        };
        const std::uint32_t a = channel(black, 24);
        // Premultiplied channels never exceed their alpha.
        run.out[i] = (a << 24) | (std::min(one(16), a) << 16) | (std::min(one(8), a) << 8)
                     | std::min(one(0), a);
    }
}

#if defined(__SSE2__)
// The same two pixels at a time, a channel in each 16-bit lane, with the
// same roundings: the pixels come out identical.
void turnWide(const Source &s, Run run)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    const __m128i grey = _mm_set1_epi16(TurningLayer::Grey);
    const __m128i slope = _mm_set1_epi16(516);
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    // (a · (256 - f) + b · f) / 256 per lane; fits 16 bits as 255 · 256 does.
    const auto mixLanes = [&](__m128i a, __m128i b, __m128i f) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(full, f)),
                                            _mm_mullo_epi16(b, f)),
                              8);
    };
    int i = 0;
    for (; i + 2 <= run.count; i += 2) {
        const int ax = std::clamp(run.sx, 0, s.maxX), ay = std::clamp(run.sy, 0, s.maxY);
        const int bx = std::clamp(run.sx + s.stepX, 0, s.maxX);
        const int by = std::clamp(run.sy + s.stepY, 0, s.maxY);
        run.sx += 2 * s.stepX;
        run.sy += 2 * s.stepY;
        const std::uint32_t *pa = s.pixels + qsizetype(ay >> 16) * s.stride + (ax >> 16);
        const std::uint32_t *pb = s.pixels + qsizetype(by >> 16) * s.stride + (bx >> 16);
        const auto pair = [](const std::uint32_t *p) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
        };
        // [a0 a1 b0 b1] regrouped as [a0 b0 | a1 b1].
        const __m128i top = _mm_shuffle_epi32(_mm_unpacklo_epi64(pair(pa), pair(pb)),
                                              _MM_SHUFFLE(3, 1, 2, 0));
        const __m128i bottom = _mm_shuffle_epi32(_mm_unpacklo_epi64(pair(pa + s.stride),
                                                                    pair(pb + s.stride)),
                                                 _MM_SHUFFLE(3, 1, 2, 0));
        const short fxa = short((ax >> 8) & 0xff), fxb = short((bx >> 8) & 0xff);
        const short fya = short((ay >> 8) & 0xff), fyb = short((by >> 8) & 0xff);
        const __m128i fx = _mm_set_epi16(fxb, fxb, fxb, fxb, fxa, fxa, fxa, fxa);
        const __m128i fy = _mm_set_epi16(fyb, fyb, fyb, fyb, fya, fya, fya, fya);
        const __m128i upper = mixLanes(_mm_unpacklo_epi8(top, zero),
                                       _mm_unpackhi_epi8(top, zero),
                                       fx);
        const __m128i lower = mixLanes(_mm_unpacklo_epi8(bottom, zero),
                                       _mm_unpackhi_epi8(bottom, zero),
                                       fx);
        const __m128i c = mixLanes(upper, lower, fy);

        const __m128i b = _mm_unpacklo_epi8(pair(run.black + i), zero);
        const __m128i g = _mm_unpacklo_epi8(pair(run.grey + i), zero);
        const __m128i w = _mm_unpacklo_epi8(pair(run.white + i), zero);
        const __m128i low = _mm_min_epi16(c, grey);
        const __m128i high = _mm_subs_epu16(c, grey);
        // Below grey the floor of (g - b) · c / 128; above it, g - b exactly
        // plus the floor of (w - g) · (c - 128) · 516 / 65536.
        __m128i v = _mm_add_epi16(b, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(g, b), low), 7));
        v = _mm_add_epi16(v, _mm_mulhi_epi16(_mm_mullo_epi16(_mm_sub_epi16(w, g), high), slope));
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(b, _MM_SHUFFLE(3, 3, 3, 3)),
                                                  _MM_SHUFFLE(3, 3, 3, 3));
        v = _mm_min_epi16(v, alpha);
        v = _mm_or_si128(_mm_andnot_si128(alphaLanes, v), _mm_and_si128(alphaLanes, b));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(run.out + i), _mm_packus_epi16(v, v));
    }
    if (i < run.count) {
        run.out += i;
        run.black += i;
        run.grey += i;
        run.white += i;
        run.count -= i;
        turnPortable(s, run);
    }
}
#endif

#if defined(__x86_64__)
#define VELMARCH_AVX2 __attribute__((target("avx2"), always_inline)) inline

// Each pixel's weight, of 256, into its four channels' lanes, from its
// position held once per pair of lanes.
VELMARCH_AVX2 __m256i weights(__m256i fixed)
{
    const __m256i w = _mm256_and_si256(_mm256_srli_epi32(fixed, 8), _mm256_set1_epi32(0xff));
    return _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
}

VELMARCH_AVX2 __m256i mixLanes(__m256i a, __m256i b, __m256i f)
{
    const __m256i full = _mm256_set1_epi16(256);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, _mm256_sub_epi16(full, f)),
                                              _mm256_mullo_epi16(b, f)),
                             8);
}

// Pixels a, a + 1, b, b + 1, c, c + 1, d, d + 1 of a row.
VELMARCH_AVX2 __m256i pairs(const std::uint32_t *p, int a, int b, int c, int d)
{
    const auto two = [](const std::uint32_t *q) { return reinterpret_cast<const double *>(q); };
    const __m128d ab = _mm_loadh_pd(_mm_load_sd(two(p + a)), two(p + b));
    const __m128d cd = _mm_loadh_pd(_mm_load_sd(two(p + c)), two(p + d));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_castpd_si128(ab)),
                                   _mm_castpd_si128(cd),
                                   1);
}

VELMARCH_AVX2 __m256i widen(const std::uint32_t *p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
}

// Four pixels at a time where the whole run samples inside the content, so
// no position needs holding to its edge; the rest goes on to turnWide. The
// same roundings again.
__attribute__((target("avx2"))) void turnWider(const Source &s, Run run)
{
    const auto inside = [&s](int x, int y) {
        return x >= 0 && x <= s.maxX && y >= 0 && y <= s.maxY;
    };
    const int lastX = run.sx + (run.count - 1) * s.stepX;
    const int lastY = run.sy + (run.count - 1) * s.stepY;
    int i = 0;
    if (inside(run.sx, run.sy) && inside(lastX, lastY)) {
        const __m256i grey = _mm256_set1_epi16(TurningLayer::Grey);
        const __m256i slope = _mm256_set1_epi16(516);
        const __m256i alphaLanes
            = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
        const __m256i zero = _mm256_setzero_si256();
        const __m128i stride = _mm_set1_epi32(int(s.stride));
        __m128i x = _mm_add_epi32(_mm_set1_epi32(run.sx),
                                  _mm_mullo_epi32(_mm_setr_epi32(0, 1, 2, 3),
                                                  _mm_set1_epi32(s.stepX)));
        __m128i y = _mm_add_epi32(_mm_set1_epi32(run.sy),
                                  _mm_mullo_epi32(_mm_setr_epi32(0, 1, 2, 3),
                                                  _mm_set1_epi32(s.stepY)));
        const __m128i stepX = _mm_set1_epi32(4 * s.stepX), stepY = _mm_set1_epi32(4 * s.stepY);
        // The same positions twice over, one per pair of a pixel's channels,
        // so its weights come out in its lanes with shifts alone.
        const __m256i twice = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
        __m256i wideX = _mm256_add_epi32(_mm256_set1_epi32(run.sx),
                                         _mm256_mullo_epi32(twice, _mm256_set1_epi32(s.stepX)));
        __m256i wideY = _mm256_add_epi32(_mm256_set1_epi32(run.sy),
                                         _mm256_mullo_epi32(twice, _mm256_set1_epi32(s.stepY)));
        const __m256i wideStepX = _mm256_set1_epi32(4 * s.stepX);
        const __m256i wideStepY = _mm256_set1_epi32(4 * s.stepY);
        // clang-format off
        // Each pixel's alpha word copied into its four channels.
        const __m256i alphaOf = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7,
                                                 14, 15, 14, 15, 14, 15, 14, 15,
                                                 6, 7, 6, 7, 6, 7, 6, 7,
                                                 14, 15, 14, 15, 14, 15, 14, 15);
        // clang-format on
        const std::uint32_t *top = s.pixels;
        const std::uint32_t *bottom = s.pixels + s.stride;
        alignas(16) int index[4];
        for (; i + 4 <= run.count; i += 4) {
            _mm_store_si128(reinterpret_cast<__m128i *>(index),
                            _mm_add_epi32(_mm_mullo_epi32(_mm_srai_epi32(y, 16), stride),
                                          _mm_srai_epi32(x, 16)));
            x = _mm_add_epi32(x, stepX);
            y = _mm_add_epi32(y, stepY);
            // Each pixel's two neighbours along a row, above and below, with
            // plain loads (gathers are slow on many processors):
            // [a0 a1 b0 b1 | c0 c1 d0 d1] regrouped as [a0 b0 a1 b1 | c0 d0 c1 d1],
            // then split into the near and far neighbours of [a b | c d].
            const __m256i upperPairs
                = _mm256_shuffle_epi32(pairs(top, index[0], index[1], index[2], index[3]),
                                       _MM_SHUFFLE(3, 1, 2, 0));
            const __m256i lowerPairs
                = _mm256_shuffle_epi32(pairs(bottom, index[0], index[1], index[2], index[3]),
                                       _MM_SHUFFLE(3, 1, 2, 0));
            const __m256i fx = weights(wideX), fy = weights(wideY);
            wideX = _mm256_add_epi32(wideX, wideStepX);
            wideY = _mm256_add_epi32(wideY, wideStepY);
            const __m256i upper = mixLanes(_mm256_unpacklo_epi8(upperPairs, zero),
                                           _mm256_unpackhi_epi8(upperPairs, zero),
                                           fx);
            const __m256i lower = mixLanes(_mm256_unpacklo_epi8(lowerPairs, zero),
                                           _mm256_unpackhi_epi8(lowerPairs, zero),
                                           fx);
            const __m256i c = mixLanes(upper, lower, fy);

            const __m256i b = widen(run.black + i);
            const __m256i g = widen(run.grey + i);
            const __m256i w = widen(run.white + i);
            const __m256i low = _mm256_min_epi16(c, grey);
            const __m256i high = _mm256_subs_epu16(c, grey);
            __m256i v = _mm256_add_epi16(b,
                                         _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(g, b),
                                                                              low),
                                                           7));
            v = _mm256_add_epi16(v,
                                 _mm256_mulhi_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(w, g), high),
                                                    slope));
            const __m256i alpha = _mm256_shuffle_epi8(b, alphaOf);
            v = _mm256_min_epi16(v, alpha);
            v = _mm256_or_si256(_mm256_andnot_si256(alphaLanes, v), _mm256_and_si256(alphaLanes, b));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(run.out + i),
                             _mm_packus_epi16(_mm256_castsi256_si128(v),
                                              _mm256_extracti128_si256(v, 1)));
        }
    }
    if (i < run.count) {
        run.out += i;
        run.black += i;
        run.grey += i;
        run.white += i;
        run.count -= i;
        run.sx += i * s.stepX;
        run.sy += i * s.stepY;
        turnWide(s, run);
    }
}
#endif

using Turn = void (*)(const Source &, Run);

Turn turnFor(bool portable)
{
    Turn turn = &turnPortable;
#if defined(__SSE2__)
    if (!portable)
        turn = &turnWide;
#endif
#if defined(__x86_64__)
    static const bool wider = __builtin_cpu_supports("avx2");
    if (!portable && wider)
        turn = &turnWider;
#endif
    return turn;
}

// Each channel times a of 255, rounded as the painter's own blends round.
inline std::uint32_t byteMul(std::uint32_t x, std::uint32_t a)
{
    std::uint32_t rb = (x & 0xff00ff) * a;
    rb = ((rb + ((rb >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    std::uint32_t ag = ((x >> 8) & 0xff00ff) * a;
    ag = (ag + ((ag >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return ag | rb;
}

// Premultiplied pixels laid over the target as the painter lays them.
void blendOver(std::uint32_t *target, const std::uint32_t *source, int count)
{
    int i = 0;
#if defined(__SSE2__)
    // Four at a time with the same rounding; a clear pixel leaves its target
    // as it is and an opaque one replaces it, as in the plain code.
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    const __m128i half = _mm_set1_epi16(0x80);
    const auto times = [&](__m128i d, __m128i a) {
        const __m128i t = _mm_mullo_epi16(d, a);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + i));
        const __m128i alpha = _mm_srli_epi32(s, 24);
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, full));
        if (opaque == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(target + i), s);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xffff)
            continue;
        auto *at = reinterpret_cast<__m128i *>(target + i);
        const __m128i d = _mm_loadu_si128(at);
        const __m128i inverse = _mm_packs_epi32(_mm_sub_epi32(full, alpha), zero);
        const __m128i spread = _mm_unpacklo_epi16(inverse, inverse);
        const __m128i low = times(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(spread, spread));
        const __m128i high = times(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(spread, spread));
        _mm_storeu_si128(at, _mm_add_epi8(s, _mm_packus_epi16(low, high)));
    }
#endif
    for (; i < count; ++i) {
        const std::uint32_t s = source[i];
        const std::uint32_t a = s >> 24;
        if (a == 0xff)
            target[i] = s;
        else if (a != 0)
            target[i] = s + byteMul(target[i], 255 - a);
    }
}

// Bands of a few rows, walked in runs across, so the turned reads of one
// run stay in the cache for the rows below it whatever the angle.
constexpr int BandRows = 8;
constexpr int RunLength = 64;

} // namespace

void TurningLayer::clear()
{
    m_frame = QImage();
    m_content = QImage();
    m_spans.clear();
    m_stills.clear();
    m_probes = {};
    m_shown = -1;
}

bool TurningLayer::build(const QImage &black,
                         const QImage &grey,
                         const QImage &white,
                         const QImage &content,
                         QPointF centre)
{
    clear();
    const QSize size = black.size();
    if (size.isEmpty() || grey.size() != size || white.size() != size || content.size() != size)
        return false;
    const auto format = QImage::Format_ARGB32_Premultiplied;
    const QImage b = black.convertToFormat(format);
    const QImage g = grey.convertToFormat(format);
    const QImage w = white.convertToFormat(format);
    m_content = content.convertToFormat(format);
    m_frame = b;
    m_centre = centre;
    // Each row cut where a pixel starts or stops turning, and where its
    // alpha goes from full to part or back: what is opaque is written
    // straight, only the rest blended.
    enum Kind { Clear, Soft, Opaque, TurningSoft, TurningOpaque };
    for (int y = 0; y < size.height(); ++y) {
        const auto *rb = reinterpret_cast<const std::uint32_t *>(b.constScanLine(y));
        const auto *rg = reinterpret_cast<const std::uint32_t *>(g.constScanLine(y));
        const auto *rw = reinterpret_cast<const std::uint32_t *>(w.constScanLine(y));
        const auto kind = [&](int x) {
            const std::uint32_t alpha = rb[x] >> 24;
            const Kind still = alpha == 0 ? Clear : alpha == 0xff ? Opaque : Soft;
            if (rb[x] == rg[x] && rb[x] == rw[x])
                return still;
            return still == Opaque ? TurningOpaque : TurningSoft;
        };
        int x = 0;
        while (x < size.width()) {
            const Kind k = kind(x);
            const int x0 = x;
            while (x < size.width() && kind(x) == k)
                ++x;
            if (k == Soft || k == Opaque) {
                m_stills.push_back({y, x0, x, k == Opaque});
            } else if (k != Clear) {
                m_spans.push_back({y, x0, x, m_probes.size(), k == TurningOpaque});
                for (int i = x0; i < x; ++i) {
                    m_probes.black.push_back(rb[i]);
                    m_probes.grey.push_back(rg[i]);
                    m_probes.white.push_back(rw[i]);
                }
            }
        }
    }
    return true;
}

void TurningLayer::setPortable(bool portable)
{
    m_portable = portable;
    m_shown = -1;
}

void TurningLayer::startsAt(double degrees)
{
    const double radians = degrees * M_PI / 180.0;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    constexpr double One = 65536.0;
    m_stepX = int(std::lround(cosine * One));
    m_stepY = int(std::lround(-sine * One));
    m_starts.resize(m_spans.size());
    for (std::size_t i = 0; i < m_spans.size(); ++i) {
        // The content point shown at a pixel's centre is that centre turned back.
        const double dx = m_spans[i].x0 + 0.5 - m_centre.x();
        const double dy = m_spans[i].y + 0.5 - m_centre.y();
        m_starts[i] = {nearest((m_centre.x() + dx * cosine + dy * sine - 0.5) * One),
                       nearest((m_centre.y() - dx * sine + dy * cosine - 0.5) * One)};
    }
}

void TurningLayer::turnInto(std::uint32_t *corner, qsizetype stride, const QRect &area, bool blend)
{
    const Source source{reinterpret_cast<const std::uint32_t *>(m_content.constBits()),
                        m_content.bytesPerLine() / 4,
                        (m_content.width() - 2) << 16,
                        (m_content.height() - 2) << 16,
                        m_stepX,
                        m_stepY};
    const Turn turn = turnFor(m_portable);
    std::uint32_t soft[RunLength];
    auto first = std::lower_bound(m_spans.begin(),
                                  m_spans.end(),
                                  area.top(),
                                  [](const Span &s, int y) { return s.y < y; });
    while (first != m_spans.end() && first->y <= area.bottom()) {
        auto last = first;
        int left = area.right() + 1, right = area.left();
        while (last != m_spans.end() && last->y < first->y + BandRows && last->y <= area.bottom()) {
            left = std::min(left, last->x0);
            right = std::max(right, last->x1);
            ++last;
        }
        left = std::max(left, area.left());
        right = std::min(right, area.right() + 1);
        for (int from = left; from < right; from += RunLength) {
            for (auto span = first; span != last; ++span) {
                const int x0 = std::max(span->x0, from);
                const int x1 = std::min(span->x1, std::min(from + RunLength, right));
                if (x0 >= x1)
                    continue;
                const int along = x0 - span->x0;
                const qsizetype probe = span->probe + along;
                const Start &start = m_starts[std::size_t(span - m_spans.begin())];
                std::uint32_t *out = corner + qsizetype(span->y - area.top()) * stride
                                     + (x0 - area.left());
                const bool straight = span->opaque || !blend;
                turn(source,
                     Run{straight ? out : soft,
                         m_probes.black.data() + probe,
                         m_probes.grey.data() + probe,
                         m_probes.white.data() + probe,
                         x1 - x0,
                         start.x + along * source.stepX,
                         start.y + along * source.stepY});
                if (!straight)
                    blendOver(out, soft, x1 - x0);
            }
        }
        first = last;
    }
}

const QImage &TurningLayer::frame(double degrees)
{
    if (m_frame.isNull() || degrees == m_shown)
        return m_frame;
    m_shown = degrees;
    startsAt(degrees);
    // Into the frame itself every pixel is written as turned.
    turnInto(reinterpret_cast<std::uint32_t *>(m_frame.bits()),
             m_frame.bytesPerLine() / 4,
             m_frame.rect(),
             false);
    return m_frame;
}

bool TurningLayer::drawInto(QPainter &painter, QPointF topLeft, double degrees)
{
    if (m_frame.isNull() || m_frame.devicePixelRatio() != 1.0)
        return false;
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || painter.opacity() < 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    QPaintDevice *device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return false;
    auto *image = static_cast<QImage *>(device);
    if (image->format() != QImage::Format_RGB32
        && image->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate)
        return false;
    const QPointF mapped = transform.map(topLeft);
    const QPoint origin(qRound(mapped.x()), qRound(mapped.y()));
    QRegion allowed = QRegion(QRect(origin, m_frame.size())) & QRegion(image->rect());
    if (painter.hasClipping())
        allowed &= transform.map(painter.clipRegion());
    const QRegion system = engine->systemClip();
    if (!system.isEmpty())
        allowed &= system;
    if (allowed.isEmpty())
        return true;
    auto *pixels = reinterpret_cast<std::uint32_t *>(image->bits());
    const qsizetype stride = image->bytesPerLine() / 4;
    // Whatever part of the image the frame covers is reached by offsets from
    // the frame's corner, never by a pointer outside the image.
    const auto *still = reinterpret_cast<const std::uint32_t *>(m_frame.constBits());
    const qsizetype stillStride = m_frame.bytesPerLine() / 4;
    startsAt(degrees);
    for (const QRect &rect : allowed) {
        const QRect area = rect.translated(-origin);
        auto *corner = pixels + qsizetype(rect.top()) * stride + rect.left();
        // Pixel (x, y) of the frame lands at corner + (y - top) · stride + (x - left).
        const auto at = [&](int x, int y) {
            return corner + qsizetype(y - area.top()) * stride + (x - area.left());
        };
        auto first = std::lower_bound(m_stills.begin(),
                                      m_stills.end(),
                                      area.top(),
                                      [](const Still &s, int y) { return s.y < y; });
        for (auto s = first; s != m_stills.end() && s->y <= area.bottom(); ++s) {
            const int x0 = std::max(s->x0, area.left());
            const int x1 = std::min(s->x1, area.right() + 1);
            if (x0 >= x1)
                continue;
            const std::uint32_t *from = still + qsizetype(s->y) * stillStride + x0;
            if (s->opaque)
                std::memcpy(at(x0, s->y), from, std::size_t(x1 - x0) * 4);
            else
                blendOver(at(x0, s->y), from, x1 - x0);
        }
        turnInto(corner, stride, area, true);
    }
    return true;
}
