#include "Faces/NowPlaying/TurningLayer.h"

#include "Faces/Kit/DirectPixels.h"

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

// The content is kept as blue, green and red only, the top bit of every
// byte flipped: a byte read as signed is then its level less 128, which the
// wide code multiplies by unsigned weights in one step. Its alpha is never
// read: the content is opaque wherever the pictures differ.
constexpr int PixelBytes = 3;
constexpr std::uint8_t Flipped = 0x80;

// One channel of the content between its four neighbours, each given as
// its level less 128: across with weights of 128, `fx` on the right one,
// summed exactly; down with `fy` of 256, rounded; back to a level rounded.
// The wide code computes the very same numbers.
inline int sampled(int topLeft, int topRight, int bottomLeft, int bottomRight, int fx, int fy)
{
    const int top = (128 - fx) * topLeft + fx * topRight;
    const int bottom = (128 - fx) * bottomLeft + fx * bottomRight;
    const int v = top + (((bottom - top) * fy + 128) >> 8);
    return (v + 128 * 128 + 64) >> 7;
}

// A position's weight across, of 128: its fraction of 256 halved, rounded.
inline int acrossWeight(int fixed)
{
    return (((fixed >> 8) & 0xff) + 1) >> 1;
}

// One channel of the picture for content channel c, from its three probes;
// without branches, as c changes from pixel to pixel. Each step rounded:
// below grey (g - b) · c / 128; above it g - b plus (w - g) · (c - 128)
// · 258 / 32768, which is / 127 within two hundredths of a level.
inline std::uint32_t follow(int c, int black, int grey, int white)
{
    const int low = std::min(c, TurningLayer::Grey);
    const int high = std::max(c - TurningLayer::Grey, 0);
    const int v = black + (((grey - black) * low + 64) >> 7)
                  + (((white - grey) * high * 258 + 16384) >> 15);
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

// The content is kept in tiles of Tile × Tile pixels, each stored with one
// more row and column (the first of its neighbours), so a pixel's right and
// lower neighbours are always in its own tile, TileSide pixels apart. Reads
// of eight bytes for a pixel and its right neighbour run two past them, the
// last tile's into TileSlack.
constexpr int TileShift = 4;
constexpr int Tile = 1 << TileShift;
constexpr int TileSide = Tile + 1;
constexpr int TilePixels = TileSide * TileSide;
constexpr int TileSlack = 8;

inline qsizetype tileOffset(int x, int y, int across)
{
    return qsizetype((y >> TileShift) * across + (x >> TileShift)) * TilePixels
           + (y & (Tile - 1)) * TileSide + (x & (Tile - 1));
}

// One run of turning pixels along a row: the content point of the first
// pixel and the step to the next, in 16.16 source pixels. The probes of a
// soft run are whole pixels, one list per picture; an opaque run's are its
// blue, green and red only, three bytes a pixel: the black picture's, then
// `apart` bytes on how far the grey one lies above it, then how far the
// white one lies above the grey (never below: such pixels are kept soft).
// A listed run's pixels lie anywhere: each one's content point is given,
// and the step not used.
struct Run
{
    std::uint32_t *out;
    const std::uint32_t *black, *grey, *white;
    const std::uint8_t *rgb; // null for a soft run
    qsizetype apart;
    int count;
    int sx, sy;
    const int *xs = nullptr, *ys = nullptr; // a listed run's content points
};

// An opaque pixel from its three bytes.
inline std::uint32_t opaqueAt(const std::uint8_t *p)
{
    return 0xff000000u | std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8)
           | (std::uint32_t(p[2]) << 16);
}

// Pixel i's probe in the picture `which` (0 black, 1 grey, 2 white).
inline std::uint32_t probeOf(const Run &run, int which, int i)
{
    if (run.rgb) {
        // The steps up add channel by channel without a carry: each sum is
        // a level of the picture.
        std::uint32_t p = opaqueAt(run.rgb + 3 * qsizetype(i));
        for (int step = 1; step <= which; ++step)
            p += opaqueAt(run.rgb + step * run.apart + 3 * qsizetype(i)) & 0xffffffu;
        return p;
    }
    const std::uint32_t *list = which == 0 ? run.black : which == 1 ? run.grey : run.white;
    return list[i];
}

// The run without its first `n` pixels.
inline Run skipped(Run run, int n)
{
    run.out += n;
    if (run.rgb) {
        run.rgb += 3 * qsizetype(n);
    } else {
        run.black += n;
        run.grey += n;
        run.white += n;
    }
    if (run.xs) {
        run.xs += n;
        run.ys += n;
    }
    run.count -= n;
    return run;
}

struct Source
{
    const std::uint8_t *tiles;
    int across;
    int maxX, maxY;
    int stepX, stepY;
};

void turnPortable(const Source &s, const Run &given)
{
    Run run = given;
    for (int i = 0; i < run.count; ++i, run.sx += s.stepX, run.sy += s.stepY) {
        const int cx = std::clamp(run.xs ? run.xs[i] : run.sx, 0, s.maxX);
        const int cy = std::clamp(run.ys ? run.ys[i] : run.sy, 0, s.maxY);
        const std::uint8_t *p = s.tiles + PixelBytes * tileOffset(cx >> 16, cy >> 16, s.across);
        const int fx = acrossWeight(cx), fy = (cy >> 8) & 0xff;
        // Channel `shift` / 8 of the pixel `at` pixels on.
        const auto level = [p](int at, int shift) {
            return int(std::int8_t(p[PixelBytes * at + shift / 8]));
        };
        const auto content = [&](int shift) {
            return sampled(level(0, shift),
                           level(1, shift),
                           level(TileSide, shift),
                           level(TileSide + 1, shift),
                           fx,
                           fy);
        };
        const std::uint32_t black = probeOf(run, 0, i), grey = probeOf(run, 1, i),
                            white = probeOf(run, 2, i);
        const auto one = [&](int shift) {
            return follow(content(shift),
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
void turnWide(const Source &s, const Run &given)
{
    Run run = given;
    const __m128i zero = _mm_setzero_si128();
    const __m128i grey = _mm_set1_epi16(TurningLayer::Grey);
    const __m128i slope = _mm_set1_epi16(4 * 258);
    const __m128i one = _mm_set1_epi16(1);
    const __m128i halfLevel = _mm_set1_epi16(64);
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i whole = _mm_set1_epi16(128);
    const __m128i half = _mm_set1_epi32(128);
    const __m128i back = _mm_set1_epi16(128 * 128 + 64);
    // Signed bytes to 16-bit lanes.
    const auto low8 = [](__m128i v) { return _mm_srai_epi16(_mm_unpacklo_epi8(v, v), 8); };
    const auto high8 = [](__m128i v) { return _mm_srai_epi16(_mm_unpackhi_epi8(v, v), 8); };
    int i = 0;
    for (; i + 2 <= run.count; i += 2) {
        const int ax = std::clamp(run.xs ? run.xs[i] : run.sx, 0, s.maxX);
        const int ay = std::clamp(run.ys ? run.ys[i] : run.sy, 0, s.maxY);
        const int bx = std::clamp(run.xs ? run.xs[i + 1] : run.sx + s.stepX, 0, s.maxX);
        const int by = std::clamp(run.ys ? run.ys[i + 1] : run.sy + s.stepY, 0, s.maxY);
        run.sx += 2 * s.stepX;
        run.sy += 2 * s.stepY;
        const std::uint8_t *pa = s.tiles + PixelBytes * tileOffset(ax >> 16, ay >> 16, s.across);
        const std::uint8_t *pb = s.tiles + PixelBytes * tileOffset(bx >> 16, by >> 16, s.across);
        // A pixel's three bytes in a lane; the fourth is never used.
        const auto at = [](const std::uint8_t *p, int pixel) {
            std::uint32_t v;
            std::memcpy(&v, p + PixelBytes * pixel, 4);
            return int(v);
        };
        // [a0 b0 a1 b1] of a row, a the first position and b the second.
        const auto row = [&](int offset) {
            return _mm_set_epi32(at(pb, offset + 1),
                                 at(pa, offset + 1),
                                 at(pb, offset),
                                 at(pa, offset));
        };
        const __m128i top = row(0);
        const __m128i bottom = row(TileSide);
        const short fxa = short(acrossWeight(ax)), fxb = short(acrossWeight(bx));
        const short fya = short((ay >> 8) & 0xff), fyb = short((by >> 8) & 0xff);
        const __m128i fx = _mm_set_epi16(fxb, fxb, fxb, fxb, fxa, fxa, fxa, fxa);
        const __m128i fy = _mm_set_epi16(fyb, fyb, fyb, fyb, fya, fya, fya, fya);
        const __m128i rest = _mm_sub_epi16(whole, fx);
        const __m128i upper = _mm_add_epi16(_mm_mullo_epi16(low8(top), rest),
                                            _mm_mullo_epi16(high8(top), fx));
        const __m128i lower = _mm_add_epi16(_mm_mullo_epi16(low8(bottom), rest),
                                            _mm_mullo_epi16(high8(bottom), fx));
        // (lower - upper) · fy, whole in 32 bits, rounded to 256ths.
        const __m128i d = _mm_sub_epi16(lower, upper);
        const __m128i dl = _mm_mullo_epi16(d, fy), dh = _mm_mulhi_epi16(d, fy);
        const __m128i down
            = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(_mm_unpacklo_epi16(dl, dh), half), 8),
                              _mm_srai_epi32(_mm_add_epi32(_mm_unpackhi_epi16(dl, dh), half), 8));
        const __m128i c = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(upper, down), back), 7);

        const auto probes = [&](int which) {
            const __m128i two = run.rgb ? _mm_set_epi32(0,
                                                        0,
                                                        int(probeOf(run, which, i + 1)),
                                                        int(probeOf(run, which, i)))
                                        : _mm_loadl_epi64(reinterpret_cast<const __m128i *>(
                                            (which == 0   ? run.black
                                             : which == 1 ? run.grey
                                                          : run.white)
                                            + i));
            return _mm_unpacklo_epi8(two, zero);
        };
        const __m128i b = probes(0);
        const __m128i g = probes(1);
        const __m128i w = probes(2);
        const __m128i low = _mm_min_epi16(c, grey);
        const __m128i high = _mm_subs_epu16(c, grey);
        // The rounded steps of follow(); the second as a rounding high
        // multiply does it: the floor of x · 258 / 16384, plus one, halved.
        __m128i v = _mm_add_epi16(b,
                                  _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(g, b),
                                                                               low),
                                                               halfLevel),
                                                 7));
        const __m128i above = _mm_mulhi_epi16(_mm_mullo_epi16(_mm_sub_epi16(w, g), high), slope);
        v = _mm_add_epi16(v, _mm_srai_epi16(_mm_add_epi16(above, one), 1));
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(b, _MM_SHUFFLE(3, 3, 3, 3)),
                                                  _MM_SHUFFLE(3, 3, 3, 3));
        v = _mm_min_epi16(v, alpha);
        v = _mm_or_si128(_mm_andnot_si128(alphaLanes, v), _mm_and_si128(alphaLanes, b));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(run.out + i), _mm_packus_epi16(v, v));
    }
    if (i < run.count)
        turnPortable(s, skipped(run, i));
}
#endif

#if defined(__x86_64__)
#define VELMARCH_AVX2 __attribute__((target("avx2"), always_inline)) inline

// The low two bytes of the lanes of pixels 0, 1, 4 and 5 (`half` 0) or 2,
// 3, 6 and 7 (`half` 1), each in its four channels' 16-bit lanes: one
// in-lane shuffle.
VELMARCH_AVX2 __m256i perChannel(__m256i lanes, int half)
{
    const short a = short((8 * half) | ((8 * half + 1) << 8));
    const short b = short((8 * half + 4) | ((8 * half + 5) << 8));
    const __m256i pick = _mm256_setr_epi16(a, a, a, a, b, b, b, b, a, a, a, a, b, b, b, b);
    return _mm256_shuffle_epi8(lanes, pick);
}

// Pixels a and a + 1 of a row in every quarter of a vector, with a load
// alone: no shuffle.
VELMARCH_AVX2 __m256i pairAt(const std::uint8_t *p)
{
    return _mm256_castpd_si256(_mm256_broadcast_sd(reinterpret_cast<const double *>(p)));
}

// Pixels a, a + 1, b, b + 1, c, c + 1, d, d + 1 of a row, put together with
// blends, which leave the shuffle unit to the rest of the work.
VELMARCH_AVX2 __m256i pairs(const std::uint8_t *p, int a, int b, int c, int d)
{
    __m256i v = _mm256_blend_epi32(pairAt(p + a), pairAt(p + b), 0x0c);
    v = _mm256_blend_epi32(v, pairAt(p + c), 0x30);
    return _mm256_blend_epi32(v, pairAt(p + d), 0xc0);
}

// A half's four probes, a channel in each 16-bit lane: packed ones with one
// in-lane shuffle, leaving alpha zero; whole pixels by widening the half.
template<bool Packed>
VELMARCH_AVX2 __m256i widened(__m256i probes, __m256i spread, int half)
{
    if constexpr (Packed)
        return _mm256_shuffle_epi8(probes, spread);
    const __m256i zero = _mm256_setzero_si256();
    return half == 0 ? _mm256_unpacklo_epi8(probes, zero) : _mm256_unpackhi_epi8(probes, zero);
}

// Eight pixels at a time, in two groups of four: pixels 0, 1, 4 and 5, then
// 2, 3, 6 and 7, which is how a row of probes splits when widened in the
// vector's halves and how the two groups pack back into a row. Positions are
// held to the content's edges only for runs that sample past them. A run's
// last few pixels are computed eight wide too (their probes are read past
// the run, which the lists leave room for) and only the ones in the run
// stored. The probes are held to their alpha when built, so no channel can
// come out above it and the alpha comes out as the black probe's. The same
// roundings again. A listed run's points are read eight at a time (its lists
// run past it too) and always held.
template<bool Hold, bool Packed, bool Listed = false>
__attribute__((target("avx2"))) void turnEight(const Source &s, const Run &run)
{
    // Each field read on its own: a copy of the whole run would read it
    // back wider than the caller just wrote it, which stalls.
    const qsizetype runApart = run.apart;
    const std::uint32_t *const runBlack = run.black;
    const int runCount = run.count;
    const std::uint32_t *const runGrey = run.grey;
    std::uint32_t *const runOut = run.out;
    const std::uint8_t *const runRgb = run.rgb;
    const int runSx = run.sx;
    const int runSy = run.sy;
    const std::uint32_t *const runWhite = run.white;
    const int *const runXs = run.xs;
    const int *const runYs = run.ys;

    // A packed pixel's four 16-bit lanes: three bytes from `first` on, each
    // picked into a lane's low half (0x80 gives zero above it), and alpha
    // left zero, set whole once the pixels are packed back.
    const auto pixelFrom = [](long long first) {
        return (0x8000LL | first) | ((0x8000LL | (first + 1)) << 16)
               | ((0x8000LL | (first + 2)) << 32) | (0x8080LL << 48);
    };
    const __m256i spread[2]
        = {_mm256_setr_epi64x(pixelFrom(4), pixelFrom(7), pixelFrom(0), pixelFrom(3)),
           _mm256_setr_epi64x(pixelFrom(10), pixelFrom(13), pixelFrom(6), pixelFrom(9))};
    const __m256i opaque = _mm256_set1_epi32(int(0xff000000u));
    const __m256i grey = _mm256_set1_epi16(TurningLayer::Grey);
    const __m256i slope = _mm256_set1_epi16(258);
    const __m256i byHalfLevel = _mm256_set1_epi16(256);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // A pair's six bytes [b0 g0 r0 b1 g1 r1] as [b0 b1 g0 g1 r0 r1 0 0].
    const auto pairLanes = [](long long first) {
        return first | ((first + 3) << 8) | ((first + 1) << 16) | ((first + 4) << 24)
               | ((first + 2) << 32) | ((first + 5) << 40) | (0x8080LL << 48);
    };
    const __m256i interleave = _mm256_setr_epi64x(pairLanes(0),
                                                  pairLanes(8),
                                                  pairLanes(0),
                                                  pairLanes(8));
    const __m256i whole = _mm256_set1_epi16(128);
    const __m256i fraction = _mm256_set1_epi16(0x7f80);
    const __m256i back = _mm256_set1_epi16(128 * 128 + 64);
    __m256i x = _mm256_add_epi32(_mm256_set1_epi32(runSx),
                                 _mm256_mullo_epi32(lanes, _mm256_set1_epi32(s.stepX)));
    __m256i y = _mm256_add_epi32(_mm256_set1_epi32(runSy),
                                 _mm256_mullo_epi32(lanes, _mm256_set1_epi32(s.stepY)));
    const __m256i stepX = _mm256_set1_epi32(8 * s.stepX), stepY = _mm256_set1_epi32(8 * s.stepY);
    const __m256i maxX = _mm256_set1_epi32(s.maxX), maxY = _mm256_set1_epi32(s.maxY);
    const __m256i within = _mm256_set1_epi32(Tile - 1);
    const __m256i highWord = _mm256_set1_epi32(int(0xffff0000u));
    const __m256i rowInTile = _mm256_set1_epi32((Tile - 1) << 16);
    // Multiply-adds of 16-bit pairs: (tile x, tile y) to the tile's number,
    // then (tile, row in it) to the pixel's place.
    const __m256i toTile = _mm256_set1_epi32((s.across << 16) | 1);
    const __m256i toPixel = _mm256_set1_epi32((PixelBytes * TileSide << 16)
                                              | PixelBytes * TilePixels);
    const std::uint8_t *top = s.tiles;
    const std::uint8_t *bottom = s.tiles + PixelBytes * TileSide;
    alignas(32) int index[8];
    for (int i = 0; i < runCount; i += 8) {
        if constexpr (Listed) {
            x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(runXs + i));
            y = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(runYs + i));
        }
        __m256i cx = x, cy = y;
        if constexpr (Hold) {
            cx = _mm256_max_epi32(_mm256_min_epi32(x, maxX), zero);
            cy = _mm256_max_epi32(_mm256_min_epi32(y, maxY), zero);
        }
        x = _mm256_add_epi32(x, stepX);
        y = _mm256_add_epi32(y, stepY);
        // Positions are never negative here, so whole pixels and tiles come
        // straight out of the fixed-point bits.
        const __m256i tile
            = _mm256_madd_epi16(_mm256_or_si256(_mm256_srli_epi32(cx, 16 + TileShift),
                                                _mm256_and_si256(_mm256_srli_epi32(cy, TileShift),
                                                                 highWord)),
                                toTile);
        const __m256i inTile = _mm256_or_si256(tile, _mm256_and_si256(cy, rowInTile));
        const __m256i across = _mm256_and_si256(_mm256_srli_epi32(cx, 16), within);
        const __m256i column = _mm256_add_epi32(across, _mm256_add_epi32(across, across));
        _mm256_store_si256(reinterpret_cast<__m256i *>(index),
                           _mm256_add_epi32(_mm256_madd_epi16(inTile, toPixel), column));
        // Each position's weights across as two bytes, 128 - fx then fx,
        // and its weight down as fy · 128, in the low half of its lane.
        const __m256i fx = _mm256_avg_epu16(_mm256_srli_epi16(cx, 8), zero);
        const __m256i acrossPairs = _mm256_add_epi16(_mm256_slli_epi16(fx, 8),
                                                     _mm256_sub_epi16(whole, fx));
        const __m256i downWeights = _mm256_and_si256(_mm256_srli_epi16(cy, 1), fraction);
        // Read back from memory: the load ports are idle, the shuffle unit
        // that would take them out of the register is not.
        asm volatile("" ::: "memory");
        __m256i b, g, w;
        if constexpr (Packed) {
            // Eight pixels' 24 bytes from 4 before them: pixels 0 to 3 end
            // the lower half, 4 to 7 start the upper one.
            const std::uint8_t *at = runRgb + 3 * qsizetype(i) - 4;
            b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
            g = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + runApart));
            w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + 2 * runApart));
        } else {
            b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(runBlack + i));
            g = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(runGrey + i));
            w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(runWhite + i));
        }
        __m256i v[2];
        // Unrolled, so each half's shuffles are constants.
#pragma GCC unroll 2
        for (int half = 0; half < 2; ++half) {
            // Each pixel's two neighbours along a row, above and below, with
            // plain loads (gathers are slow on many processors), their bytes
            // interleaved: [a0 a1 b0 b1 | c0 c1 d0 d1] as a channel of a0 and
            // of a1 in each 16-bit lane of a, then b, | c, d.
            const int *at = index + 2 * half;
            const __m256i upperPairs = _mm256_shuffle_epi8(pairs(top, at[0], at[1], at[4], at[5]),
                                                           interleave);
            const __m256i lowerPairs = _mm256_shuffle_epi8(pairs(bottom, at[0], at[1], at[4], at[5]),
                                                           interleave);
            const __m256i fx = perChannel(acrossPairs, half);
            const __m256i upper = _mm256_maddubs_epi16(fx, upperPairs);
            const __m256i lower = _mm256_maddubs_epi16(fx, lowerPairs);
            // (lower - upper) · fy / 256 rounded, as fy · 128 is in the lanes.
            const __m256i down = _mm256_mulhrs_epi16(_mm256_sub_epi16(lower, upper),
                                                     perChannel(downWeights, half));
            const __m256i c = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(upper, down),
                                                                 back),
                                                7);

            const __m256i bw = widened<Packed>(b, spread[half], half);
            const __m256i gw = widened<Packed>(g, spread[half], half);
            const __m256i ww = widened<Packed>(w, spread[half], half);
            // Packed probes are the steps up already.
            const __m256i toGrey = Packed ? gw : _mm256_sub_epi16(gw, bw);
            const __m256i toWhite = Packed ? ww : _mm256_sub_epi16(ww, gw);
            const __m256i low = _mm256_min_epi16(c, grey);
            const __m256i high = _mm256_subs_epu16(c, grey);
            // The rounded steps of follow(); a rounding multiply by 256
            // divides by 128 rounded, as adding 64 and shifting does.
            __m256i out = _mm256_add_epi16(bw,
                                           _mm256_mulhrs_epi16(_mm256_mullo_epi16(toGrey, low),
                                                               byHalfLevel));
            out = _mm256_add_epi16(out,
                                   _mm256_mulhrs_epi16(_mm256_mullo_epi16(toWhite, high), slope));
            v[half] = out;
        }
        __m256i eight = _mm256_packus_epi16(v[0], v[1]);
        if constexpr (Packed)
            eight = _mm256_or_si256(eight, opaque);
        if (runCount - i >= 8) {
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(runOut + i), eight);
        } else {
            const __m256i keep = _mm256_cmpgt_epi32(_mm256_set1_epi32(runCount - i), lanes);
            _mm256_maskstore_epi32(reinterpret_cast<int *>(runOut + i), keep, eight);
        }
    }
}

__attribute__((target("avx2"))) void turnWider(const Source &s, const Run &run)
{
    if (run.xs) {
        turnEight<true, false, true>(s, run);
        return;
    }
    const auto inside = [&s](int x, int y) {
        return x >= 0 && x <= s.maxX && y >= 0 && y <= s.maxY;
    };
    // The last position computed, past the run's end when its length is not
    // a multiple of eight.
    const int last = (run.count + 7) / 8 * 8 - 1;
    const bool hold = !inside(run.sx, run.sy)
                      || !inside(run.sx + last * s.stepX, run.sy + last * s.stepY);
    if (run.rgb)
        hold ? turnEight<true, true>(s, run) : turnEight<false, true>(s, run);
    else
        hold ? turnEight<true, false>(s, run) : turnEight<false, false>(s, run);
}
#endif

using Turn = void (*)(const Source &, const Run &);

// The wide code numbers tiles in 16 bits.
Turn turnFor(bool portable, qsizetype tiles)
{
    Turn turn = &turnPortable;
#if defined(__SSE2__)
    if (!portable)
        turn = &turnWide;
#endif
#if defined(__x86_64__)
    static const bool wider = __builtin_cpu_supports("avx2");
    if (!portable && wider && tiles < 32768)
        turn = &turnWider;
#endif
    return turn;
}

// A pixel with the given alpha and its channels at most that.
inline std::uint32_t heldTo(std::uint32_t p, std::uint32_t alpha)
{
    return (alpha << 24) | (std::min(channel(p, 16), alpha) << 16)
           | (std::min(channel(p, 8), alpha) << 8) | std::min(channel(p, 0), alpha);
}

// Bands a tile high, walked in runs across, so the turned reads of one run
// stay in the cache for the rows below it whatever the angle; long runs, as
// each one costs a call and a missed branch at its end.
constexpr int BandRows = Tile;
constexpr int RunLength = 256;

} // namespace

// The probe lists run this many pixels past their last, so the last few
// pixels of a run can be read eight at a time; the opaque probes' bytes
// start OpaqueLead bytes in, as eight of them are read from 4 before.
constexpr int ProbeSlack = 8;
constexpr int OpaqueLead = 4;
constexpr int OpaqueSlack = 32;
// Soft still runs this short are blended in place.
constexpr int ShortRun = 4;
// Soft pixels turned by one call at most; a piece is never longer.
constexpr int SoftBatchPixels = 1024;
static_assert(SoftBatchPixels >= RunLength);

void TurningLayer::clear()
{
    m_frame = QImage();
    m_tiles.clear();
    m_tilesAcross = 0;
    m_contentSize = QSize();
    m_spans.clear();
    m_pieces.clear();
    m_stills.clear();
    m_probes = {};
    m_turning = 0;
    m_shown = -1;
    m_under = QImage();
    m_underStamp = 0;
    m_underRegion = QRegion();
}

bool TurningLayer::build(const QImage &black,
                         const QImage &grey,
                         const QImage &white,
                         const QImage &content,
                         QPointF centre)
{
    clear();
    const QSize size = black.size();
    if (size.width() < 2 || size.height() < 2 || grey.size() != size || white.size() != size
        || content.size() != size)
        return false;
    const auto format = QImage::Format_ARGB32_Premultiplied;
    const QImage b = black.convertToFormat(format);
    const QImage g = grey.convertToFormat(format);
    const QImage w = white.convertToFormat(format);
    const QImage c = content.convertToFormat(format);
    m_frame = b;
    m_centre = centre;
    m_contentSize = size;
    // Tiles cover every pixel a sample's top left can be (all but the last
    // row and column); the row and column each tile borrows past its edge
    // are clear beyond the picture, where nothing reads them.
    m_tilesAcross = (size.width() - 2) / Tile + 1;
    const int tilesDown = (size.height() - 2) / Tile + 1;
    m_tiles.assign(std::size_t(m_tilesAcross) * std::size_t(tilesDown) * TilePixels * PixelBytes
                       + TileSlack,
                   Flipped);
    for (int ty = 0; ty < tilesDown; ++ty) {
        for (int tx = 0; tx < m_tilesAcross; ++tx) {
            std::uint8_t *tile = m_tiles.data()
                                 + (std::size_t(ty) * std::size_t(m_tilesAcross) + std::size_t(tx))
                                       * TilePixels * PixelBytes;
            const int x0 = tx * Tile, y0 = ty * Tile;
            const int across = std::min(TileSide, size.width() - x0);
            for (int row = 0; row < TileSide && y0 + row < size.height(); ++row) {
                const auto *line = reinterpret_cast<const std::uint32_t *>(c.constScanLine(y0 + row))
                                   + x0;
                std::uint8_t *to = tile + row * TileSide * PixelBytes;
                for (int x = 0; x < across; ++x) {
                    for (int k = 0; k < PixelBytes; ++k)
                        *to++ = std::uint8_t(line[x] >> (8 * k)) ^ Flipped;
                }
            }
        }
    }
    // Each row cut where a pixel starts or stops turning, and where its
    // alpha goes from full to part or back: what is opaque is written
    // straight, only the rest blended. An opaque pixel keeps its probes as
    // steps up from black to grey to white; one whose picture darkens
    // anywhere as its content lightens is kept whole, as a soft one is.
    enum Kind { Clear, Soft, Opaque, TurningSoft, TurningOpaque };
    const auto rises = [](std::uint32_t black, std::uint32_t grey, std::uint32_t white) {
        for (int shift = 0; shift < 24; shift += 8) {
            if (channel(grey, shift) < channel(black, shift)
                || channel(white, shift) < channel(grey, shift))
                return false;
        }
        return true;
    };
    for (int y = 0; y < size.height(); ++y) {
        const auto *rb = reinterpret_cast<const std::uint32_t *>(b.constScanLine(y));
        const auto *rg = reinterpret_cast<const std::uint32_t *>(g.constScanLine(y));
        const auto *rw = reinterpret_cast<const std::uint32_t *>(w.constScanLine(y));
        const auto kind = [&](int x) {
            const std::uint32_t alpha = rb[x] >> 24;
            const Kind still = alpha == 0 ? Clear : alpha == 0xff ? Opaque : Soft;
            if (rb[x] == rg[x] && rb[x] == rw[x])
                return still;
            return still == Opaque && rises(rb[x], rg[x], rw[x]) ? TurningOpaque : TurningSoft;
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
                m_spans.push_back({y, x0, x, k == TurningOpaque});
                m_turning += x - x0;
            }
        }
    }
    // The opaque probes of each picture, apart until the walk is done.
    std::vector<std::uint8_t> opaque[3];
    for (auto &list : opaque) {
        list.reserve(std::size_t(OpaqueLead + 3 * m_turning));
        list.assign(OpaqueLead, 0);
    }
    // The walk goes band by band, and in a band block by block across, row
    // by row in a block; a span is cut where it crosses a block. Bands and
    // blocks sit at fixed places, so any part of the picture is walked in
    // the same order and its probes are met in the order they are stored.
    for (std::size_t first = 0; first < m_spans.size();) {
        const int band = m_spans[first].y / BandRows;
        std::size_t last = first;
        int right = 0;
        while (last < m_spans.size() && m_spans[last].y / BandRows == band)
            right = std::max(right, m_spans[last++].x1);
        for (int from = 0; from < right; from += RunLength) {
            for (std::size_t i = first; i < last; ++i) {
                const Span &span = m_spans[i];
                const int x0 = std::max(span.x0, from), x1 = std::min(span.x1, from + RunLength);
                if (x0 >= x1)
                    continue;
                const auto at = [&](const QImage &image) {
                    return reinterpret_cast<const std::uint32_t *>(image.constScanLine(span.y));
                };
                if (span.opaque) {
                    m_pieces.push_back(
                        {span.y, x0, x1, int(i), qsizetype(opaque[0].size()), true, x0 - span.x0});
                    const QImage *pictures[3] = {&b, &g, &w};
                    for (int k = 0; k < 3; ++k) {
                        for (int x = x0; x < x1; ++x) {
                            const std::uint32_t p = at(*pictures[k])[x];
                            const std::uint32_t below = k == 0 ? 0 : at(*pictures[k - 1])[x];
                            for (int shift = 0; shift < 24; shift += 8)
                                opaque[k].push_back(
                                    std::uint8_t(channel(p, shift) - channel(below, shift)));
                        }
                    }
                    continue;
                }
                m_pieces.push_back({span.y, x0, x1, int(i), m_probes.size(), false, x0 - span.x0});
                // Every probe takes the black one's alpha, its channels held
                // to it: what the pictures draw already is so, and then no
                // pixel between them can come out above its alpha.
                for (int x = x0; x < x1; ++x) {
                    const std::uint32_t alpha = at(b)[x] >> 24;
                    m_probes.black.push_back(heldTo(at(b)[x], alpha));
                    m_probes.grey.push_back(heldTo(at(g)[x], alpha));
                    m_probes.white.push_back(heldTo(at(w)[x], alpha));
                }
            }
        }
        first = last;
    }
    for (auto *list : {&m_probes.black, &m_probes.grey, &m_probes.white})
        list->resize(list->size() + ProbeSlack, 0);
    // One list, each picture's part the same length, so a pixel's three
    // probes lie a fixed distance apart.
    m_probes.apart = qsizetype(opaque[0].size()) + OpaqueSlack;
    m_probes.rgb.reserve(std::size_t(3 * m_probes.apart));
    for (auto &list : opaque) {
        list.resize(std::size_t(m_probes.apart), 0);
        m_probes.rgb.insert(m_probes.rgb.end(), list.begin(), list.end());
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

void TurningLayer::turnInto(
    std::uint32_t *pixels, qsizetype stride, QPoint origin, const QRegion &allowed, bool blend)
{
    if (allowed.isEmpty())
        return;
    // A region's rectangles come in bands of equal rows, each band's sorted
    // across, so a row meets a run of them; any other order is walked one
    // rectangle at a time.
    m_rects.clear();
    for (const QRect &rect : allowed) {
        const QRect area = rect.translated(-origin);
        if (!m_rects.empty()) {
            const QRect &before = m_rects.back();
            const bool across = area.top() == before.top() && area.bottom() == before.bottom()
                                && area.left() > before.right();
            if (!across && area.top() <= before.bottom()) {
                for (const QRect &one : allowed)
                    turnInto(pixels, stride, origin, QRegion(one), blend);
                return;
            }
        }
        m_rects.push_back(area);
    }
    const int top = m_rects.front().top(), bottom = m_rects.back().bottom();
    m_rows.assign(std::size_t(bottom - top + 1), RowRects());
    for (int i = 0; i < int(m_rects.size()); ++i) {
        for (int y = m_rects[std::size_t(i)].top(); y <= m_rects[std::size_t(i)].bottom(); ++y) {
            RowRects &row = m_rows[std::size_t(y - top)];
            if (row.end == 0)
                row.first = i;
            row.end = i + 1;
        }
    }
    const Source source{m_tiles.data(),
                        m_tilesAcross,
                        (m_contentSize.width() - 2) << 16,
                        (m_contentSize.height() - 2) << 16,
                        m_stepX,
                        m_stepY};
    const Turn turn = turnFor(m_portable, qsizetype(m_tiles.size()) / (TilePixels * PixelBytes));
    // Frame pixel (x, y) lands this far into the target.
    const auto offset = [&](int x, int y) {
        return qsizetype(y + origin.y()) * stride + (x + origin.x());
    };
    SoftBatch &soft = m_soft;
    if (soft.xs.empty()) {
        for (auto *list : {&soft.xs, &soft.ys})
            list->resize(SoftBatchPixels + ProbeSlack);
        for (auto *list : {&soft.black, &soft.grey, &soft.white, &soft.out})
            list->resize(SoftBatchPixels + ProbeSlack);
        soft.at.resize(SoftBatchPixels);
    }
    int softCount = 0;
    // The soft pixels met so far, turned by one call and laid one by one.
    const auto turnSoft = [&] {
        if (softCount == 0)
            return;
        Run run{soft.out.data(),
                soft.black.data(),
                soft.grey.data(),
                soft.white.data(),
                nullptr,
                0,
                softCount,
                0,
                0,
                soft.xs.data(),
                soft.ys.data()};
        turn(source, run);
        if (blend) {
            for (int k = 0; k < softCount; ++k) {
                std::uint32_t &to = pixels[soft.at[std::size_t(k)]];
                to = DirectPixels::over(soft.out[std::size_t(k)], to);
            }
        } else {
            for (int k = 0; k < softCount; ++k)
                pixels[soft.at[std::size_t(k)]] = soft.out[std::size_t(k)];
        }
        softCount = 0;
    };
    auto piece = std::lower_bound(m_pieces.begin(),
                                  m_pieces.end(),
                                  top / BandRows,
                                  [](const Piece &p, int band) { return p.y / BandRows < band; });
    int band = -1;
    // A band's pieces go block by block, each block's from the band's top.
    for (; piece != m_pieces.end() && piece->y / BandRows <= bottom / BandRows; ++piece) {
        if (piece->y < top || piece->y > bottom)
            continue;
        // Soft pixels are turned a band at a time, while its target rows
        // are still in the cache.
        if (piece->y / BandRows != band) {
            turnSoft();
            band = piece->y / BandRows;
        }
        const RowRects row = m_rows[std::size_t(piece->y - top)];
        for (int r = row.first; r < row.end; ++r) {
            const QRect &rect = m_rects[std::size_t(r)];
            if (rect.left() >= piece->x1)
                break;
            const int x0 = std::max(piece->x0, rect.left());
            const int x1 = std::min(piece->x1, rect.right() + 1);
            if (x0 >= x1)
                continue;
            const Start &start = m_starts[std::size_t(piece->span)];
            const int along = piece->along + (x0 - piece->x0);
            const int sx = start.x + along * source.stepX, sy = start.y + along * source.stepY;
            if (piece->opaque) {
                turn(source,
                     Run{pixels + offset(x0, piece->y),
                         nullptr,
                         nullptr,
                         nullptr,
                         m_probes.rgb.data() + piece->probe + 3 * qsizetype(x0 - piece->x0),
                         m_probes.apart,
                         x1 - x0,
                         sx,
                         sy});
                continue;
            }
            if (softCount + (x1 - x0) > SoftBatchPixels)
                turnSoft();
            const std::size_t probe = std::size_t(piece->probe + (x0 - piece->x0));
            const qsizetype at = offset(x0, piece->y);
            for (int k = 0; k < x1 - x0; ++k, ++softCount) {
                const auto n = std::size_t(softCount);
                soft.xs[n] = sx + k * source.stepX;
                soft.ys[n] = sy + k * source.stepY;
                soft.black[n] = m_probes.black[probe + std::size_t(k)];
                soft.grey[n] = m_probes.grey[probe + std::size_t(k)];
                soft.white[n] = m_probes.white[probe + std::size_t(k)];
                soft.at[n] = at + k;
            }
        }
    }
    turnSoft();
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
             QPoint(0, 0),
             QRegion(m_frame.rect()),
             false);
    return m_frame;
}

std::optional<TurningLayer::Target> TurningLayer::targetOf(const QPainter &painter,
                                                           QPointF topLeft) const
{
    if (m_frame.isNull() || m_frame.devicePixelRatio() != 1.0)
        return std::nullopt;
    const std::optional<DirectPixels::Target> direct
        = DirectPixels::target(painter, DirectPixels::Use::Blend);
    if (!direct || direct->opacity < 256)
        return std::nullopt;
    const QTransform &transform = direct->transform;
    const QPointF mapped = transform.map(topLeft);
    return Target{direct->image, QPoint(qRound(mapped.x()), qRound(mapped.y())), direct->allowed};
}

QRegion TurningLayer::keptUnder(const QPainter &painter, QPointF topLeft, quint64 under) const
{
    const std::optional<Target> target = targetOf(painter, topLeft);
    return target && holds(*target, under) ? m_underRegion : QRegion();
}

bool TurningLayer::holds(const Target &target, quint64 under) const
{
    return under != 0 && under == m_underStamp && target.origin == m_underOrigin
           && target.image->format() == m_under.format();
}

bool TurningLayer::drawInto(
    QPainter &painter, QPointF topLeft, double degrees, quint64 under, const QRegion &reused)
{
    const std::optional<Target> target = targetOf(painter, topLeft);
    if (!target)
        return false;
    QImage *image = target->image;
    const QPoint origin = target->origin;
    const QRegion allowed = target->allowed & QRect(origin, m_frame.size());
    if (allowed.isEmpty())
        return true;
    auto *pixels = reinterpret_cast<std::uint32_t *>(image->bits());
    const qsizetype stride = image->bytesPerLine() / 4;
    // Whatever part of the image the frame covers is reached by offsets from
    // the frame's corner, never by a pointer outside the image.
    const auto *still = reinterpret_cast<const std::uint32_t *>(m_frame.constBits());
    const qsizetype stillStride = m_frame.bytesPerLine() / 4;
    const auto cornerOf = [&](const QRect &rect) {
        return pixels + qsizetype(rect.top()) * stride + rect.left();
    };
    const bool held = holds(*target, under);
    const QRegion laidBack = held ? allowed & m_underRegion : QRegion();
    // Runs `copy(y, x0, x1)` over the frame pixels of `area` outside the
    // opaque turning ones, which the turning writes whole: only those are
    // kept and laid back.
    const auto besideOpaque = [&](const QRect &area, const auto &copy) {
        auto span = std::lower_bound(m_spans.begin(),
                                     m_spans.end(),
                                     area.top(),
                                     [](const Span &s, int y) { return s.y < y; });
        for (int y = area.top(); y <= area.bottom(); ++y) {
            int x = area.left();
            for (; span != m_spans.end() && span->y == y; ++span) {
                const int x0 = std::max(span->x0, x), x1 = std::min(span->x1, area.right() + 1);
                if (!span->opaque || x0 >= x1)
                    continue;
                if (x < x0)
                    copy(y, x, x0);
                x = x1;
            }
            if (x <= area.right())
                copy(y, x, area.right() + 1);
        }
    };
    // Device rectangle `rect`'s pixels: (x, y) of the frame lands at
    // corner + (y - top) · stride + (x - left).
    qsizetype underStride = m_under.bytesPerLine() / 4;
    const auto layBack = [&](const QRect &rect) {
        const QRect area = rect.translated(-origin);
        auto *corner = cornerOf(rect);
        const auto *from = reinterpret_cast<const std::uint32_t *>(m_under.constBits());
        besideOpaque(area, [&](int y, int x0, int x1) {
            std::memcpy(corner + qsizetype(y - area.top()) * stride + (x0 - area.left()),
                        from + qsizetype(y) * underStride + x0,
                        std::size_t(x1 - x0) * 4);
        });
    };
    // Into m_under, its pixels already its own.
    std::uint32_t *kept = nullptr;
    const auto keep = [&](const QRect &rect) {
        const QRect area = rect.translated(-origin);
        const auto *corner = cornerOf(rect);
        besideOpaque(area, [&](int y, int x0, int x1) {
            std::memcpy(kept + qsizetype(y) * underStride + x0,
                        corner + qsizetype(y - area.top()) * stride + (x0 - area.left()),
                        std::size_t(x1 - x0) * 4);
        });
    };
    const auto layStill = [&](const QRect &rect) {
        const QRect area = rect.translated(-origin);
        auto *corner = cornerOf(rect);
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
            std::uint32_t *to = at(x0, s->y);
            if (s->opaque) {
                std::memcpy(to, from, std::size_t(x1 - x0) * 4);
            } else if (x1 - x0 <= ShortRun) {
                // Most soft runs are a pixel or two at an edge: laid here
                // as the shared blend lays them, without its call.
                for (int i = 0; i < x1 - x0; ++i)
                    to[i] = DirectPixels::over(from[i], to[i]);
            } else {
                DirectPixels::blendOver(to, from, x1 - x0);
            }
        }
    };
    startsAt(degrees);
    for (const QRect &rect : laidBack)
        layBack(rect);
    // A new `under` is kept where it is one rectangle, as a whole picture is.
    const bool keeping = !held && under != 0 && allowed.rectCount() == 1;
    if (!held)
        m_underStamp = 0;
    if (!keeping) {
        for (const QRect &rect : allowed - laidBack)
            layStill(rect);
    } else {
        if (m_under.size() != m_frame.size() || m_under.format() != image->format())
            m_under = QImage(m_frame.size(), image->format());
        kept = reinterpret_cast<std::uint32_t *>(m_under.bits());
        underStride = m_under.bytesPerLine() / 4;
        m_underStamp = under;
        m_underOrigin = origin;
        m_underRegion = allowed & reused;
        // A few rows at a time, each kept while still in the cache from
        // laying the still pixels.
        const QRect whole = allowed.boundingRect();
        constexpr int Rows = 8;
        for (int y = whole.top(); y <= whole.bottom(); y += Rows) {
            const QRect rows(whole.left(), y, whole.width(), std::min(Rows, whole.bottom() + 1 - y));
            layStill(rows);
            // Rectangle by rectangle: cutting the region to the rows costs
            // more.
            for (const QRect &rect : m_underRegion) {
                const QRect part = rect & rows;
                if (!part.isEmpty())
                    keep(part);
            }
        }
    }
    turnInto(pixels, stride, origin, allowed, true);
    return true;
}
