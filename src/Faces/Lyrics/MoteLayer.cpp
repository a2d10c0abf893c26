#include "Faces/Lyrics/MoteLayer.h"

#include "Faces/Kit/DirectPixels.h"
#include "Faces/Kit/Regions.h"

#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace {

using DirectPixels::byteMul;

// Byte-wise (3a + b) / 4: a full-size pixel of a layer scaled up twice
// lies a quarter of the way from its nearer layer pixel to the next, with
// the shared bilinear scaling's rounding.
inline std::uint32_t nearer(std::uint32_t a, std::uint32_t b)
{
    constexpr std::uint32_t Lanes = 0xff00ff;
    const std::uint32_t rb = (((a & Lanes) * 3 + (b & Lanes) + 0x20002) >> 2) & Lanes;
    const std::uint32_t ag = ((((a >> 8) & Lanes) * 3 + ((b >> 8) & Lanes) + 0x20002) >> 2) & Lanes;
    return rb | (ag << 8);
}

#if defined(__SSE2__)
// The same for four pixels at once.
inline __m128i nearer(__m128i a, __m128i b)
{
    const __m128i lanes = _mm_set1_epi32(0xff00ff);
    const __m128i round = _mm_set1_epi32(0x20002);
    const auto quarter = [&](__m128i x, __m128i y) {
        const __m128i sum = _mm_add_epi32(_mm_add_epi32(x, _mm_slli_epi32(x, 1)), y);
        return _mm_and_si128(_mm_srli_epi32(_mm_add_epi32(sum, round), 2), lanes);
    };
    const __m128i rb = quarter(_mm_and_si128(a, lanes), _mm_and_si128(b, lanes));
    const __m128i ag = quarter(_mm_and_si128(_mm_srli_epi32(a, 8), lanes),
                               _mm_and_si128(_mm_srli_epi32(b, 8), lanes));
    return _mm_or_si128(rb, _mm_slli_epi32(ag, 8));
}
#endif

// The thin columns a round dot is summed over, and their middles across a
// pixel.
constexpr int Slices = 16;
alignas(16) constexpr float SliceMiddles[Slices] = {0.5f / Slices,
                                                    1.5f / Slices,
                                                    2.5f / Slices,
                                                    3.5f / Slices,
                                                    4.5f / Slices,
                                                    5.5f / Slices,
                                                    6.5f / Slices,
                                                    7.5f / Slices,
                                                    8.5f / Slices,
                                                    9.5f / Slices,
                                                    10.5f / Slices,
                                                    11.5f / Slices,
                                                    12.5f / Slices,
                                                    13.5f / Slices,
                                                    14.5f / Slices,
                                                    15.5f / Slices};

// How much of [lo, hi) lies in [from, from + 1).
inline float overlap(double from, double lo, double hi)
{
    return float(std::max(0.0, std::min(from + 1, hi) - std::max(from, lo)));
}

bool before(const StardustMotes::Dot &a, const StardustMotes::Dot &b)
{
    return std::tie(a.id, a.y, a.x, a.size, a.level) < std::tie(b.id, b.y, b.x, b.size, b.level);
}

bool same(const StardustMotes::Dot &a, const StardustMotes::Dot &b)
{
    return a.id == b.id && a.x == b.x && a.y == b.y && a.size == b.size && a.level == b.level;
}

// Floor and ceiling of values known to be well inside an int's range.
inline int floorOf(double v)
{
    const int i = int(v);
    return i - int(v < i);
}

inline int ceilOf(double v)
{
    const int i = int(v);
    return i + int(v > i);
}

// The squares of 2 · Tile full-size pixels a dot may touch once scaled up,
// as fill marks them, inclusive; false when it touches none.
struct Squares
{
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
};

bool reachOf(const StardustMotes::Dot &dot, Squares &squares)
{
    const double cx = dot.x / 2;
    const double cy = dot.y / 2;
    const double side = dot.size / 2;
    if (!(side > 0) || !(std::abs(cx) <= 1e6) || !(std::abs(cy) <= 1e6) || !(side <= 1e6))
        return false;
    const int x0 = floorOf(cx - side / 2);
    const int x1 = ceilOf(cx + side / 2) - 1;
    const int y0 = floorOf(cy - side / 2);
    const int y1 = ceilOf(cy + side / 2) - 1;
    if (x1 < x0 || y1 < y0)
        return false;
    // Scaled up, a layer pixel reaches a full-size pixel into its
    // neighbours; an arithmetic shift rounds down below zero too.
    static_assert(2 * MoteLayer::Tile == 4);
    squares = {(2 * x0 - 1) >> 2, (2 * y0 - 1) >> 2, (2 * x1 + 2) >> 2, (2 * y1 + 2) >> 2};
    return true;
}

} // namespace

QRegion MoteLayer::changed(const std::vector<StardustMotes::Dot> &thenDots,
                           const std::vector<StardustMotes::Dot> &nowDots)
{
    // A frame's dots come sorted already; others are sorted in a copy.
    std::vector<StardustMotes::Dot> sortedThen;
    std::vector<StardustMotes::Dot> sortedNow;
    const auto inOrder =
        [](const std::vector<StardustMotes::Dot> &dots,
           std::vector<StardustMotes::Dot> &copy) -> const std::vector<StardustMotes::Dot> & {
        if (std::is_sorted(dots.begin(), dots.end(), before))
            return dots;
        copy = dots;
        std::sort(copy.begin(), copy.end(), before);
        return copy;
    };
    const std::vector<StardustMotes::Dot> &then = inOrder(thenDots, sortedThen);
    const std::vector<StardustMotes::Dot> &now = inOrder(nowDots, sortedNow);
    // The squares of the dots either has that the other does not.
    thread_local std::vector<Squares> squares;
    squares.clear();
    Squares bounds{std::numeric_limits<int>::max(),
                   std::numeric_limits<int>::max(),
                   std::numeric_limits<int>::min(),
                   std::numeric_limits<int>::min()};
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < then.size() || j < now.size()) {
        if (i < then.size() && j < now.size() && same(then[i], now[j])) {
            ++i;
            ++j;
            continue;
        }
        const bool gone = j == now.size() || (i < then.size() && before(then[i], now[j]));
        Squares square;
        if (!reachOf(gone ? then[i++] : now[j++], square))
            continue;
        squares.push_back(square);
        bounds = {std::min(bounds.left, square.left),
                  std::min(bounds.top, square.top),
                  std::max(bounds.right, square.right),
                  std::max(bounds.bottom, square.bottom)};
    }
    if (squares.empty())
        return {};
    // Most motes move every frame: marked on a grid of the squares, not
    // united one by one. Dust flung far off a stage is rare; then the plain
    // union, rather than a grid that large.
    constexpr int Side = 2 * Tile;
    constexpr qint64 GridLimit = qint64(1) << 22;
    if (qint64(bounds.right - bounds.left + 1) * (bounds.bottom - bounds.top + 1) > GridLimit) {
        QList<QRect> rects;
        rects.reserve(qsizetype(squares.size()));
        for (const Squares &square : squares)
            rects.append(
                QRect(QPoint(square.left * Side, square.top * Side),
                      QPoint(square.right * Side + Side - 1, square.bottom * Side + Side - 1)));
        return Regions::united(rects);
    }
    thread_local Marks marks;
    marks.reset(bounds.left,
                bounds.top,
                bounds.right - bounds.left + 1,
                bounds.bottom - bounds.top + 1);
    for (const Squares &square : squares)
        marks.mark(square.left - bounds.left,
                   square.top - bounds.top,
                   square.right - bounds.left,
                   square.bottom - bounds.top);
    return marks.region(Side);
}

void MoteLayer::Marks::reset(int left, int top, int columns, int rows)
{
    m_left = left;
    m_top = top;
    const int words = (columns + 63) / 64;
    if (columns != m_columns || rows != m_rows) {
        m_columns = columns;
        m_rows = rows;
        m_words = words;
        m_bits.assign(std::size_t(words) * std::size_t(rows), 0);
    } else if (m_firstMarked <= m_lastMarked) {
        // Only the rows marked since.
        std::fill(m_bits.begin() + std::ptrdiff_t(m_firstMarked) * m_words,
                  m_bits.begin() + std::ptrdiff_t(m_lastMarked + 1) * m_words,
                  0);
    }
    m_firstMarked = rows;
    m_lastMarked = -1;
}

void MoteLayer::Marks::mark(int left, int top, int right, int bottom)
{
    m_firstMarked = std::min(m_firstMarked, top);
    m_lastMarked = std::max(m_lastMarked, bottom);
    const int first = left / 64;
    const int last = right / 64;
    for (int row = top; row <= bottom; ++row) {
        std::uint64_t *words = m_bits.data() + std::ptrdiff_t(row) * m_words;
        for (int word = first; word <= last; ++word) {
            const int from = word == first ? left % 64 : 0;
            const int to = word == last ? right % 64 : 63;
            words[word] |= (~std::uint64_t(0) >> (63 - to)) & (~std::uint64_t(0) << from);
        }
    }
}

template<typename Run>
void MoteLayer::Marks::runs(int row, Run &&run) const
{
    const std::uint64_t *words = m_bits.data() + std::ptrdiff_t(row) * m_words;
    int start = -1;
    for (int word = 0; word < m_words; ++word) {
        // Marked squares while outside a run, clear ones inside it.
        std::uint64_t bits = words[word];
        if (start >= 0)
            bits = ~bits;
        while (bits) {
            const int at = word * 64 + std::countr_zero(bits);
            if (start < 0) {
                start = at;
            } else {
                run(start, at - 1);
                start = -1;
            }
            // On from there, looking for the other kind.
            bits = ~bits & (~std::uint64_t(0) << (at % 64));
        }
    }
    if (start >= 0)
        run(start, m_columns - 1);
}

QRegion MoteLayer::Marks::region(int side, QSize within) const
{
    const int right = within.isValid() ? within.width() - 1 : std::numeric_limits<int>::max();
    const int bottom = within.isValid() ? within.height() - 1 : std::numeric_limits<int>::max();
    QList<QRect> rects;
    rects.reserve(m_lastRects);
    // The last band's rectangles, where they begin in `rects`, and its row.
    qsizetype bandFrom = 0;
    int bandRow = -2;
    const std::uint64_t *bandWords = nullptr;
    for (int row = m_firstMarked; row <= m_lastMarked; ++row) {
        const std::uint64_t *words = m_bits.data() + std::ptrdiff_t(row) * m_words;
        const int top = (m_top + row) * side;
        if (bandRow == row - 1 && std::equal(words, words + m_words, bandWords)) {
            // Marked alike the row above: its band grows down.
            for (qsizetype i = bandFrom; i < rects.size(); ++i)
                rects[i].setBottom(std::min(bottom, top + side - 1));
        } else {
            bandFrom = rects.size();
            bandWords = words;
            runs(row, [&](int first, int last) {
                rects.append(QRect(QPoint((m_left + first) * side, top),
                                   QPoint(std::min(right, (m_left + last + 1) * side - 1),
                                          std::min(bottom, top + side - 1))));
            });
        }
        bandRow = row;
    }
    m_lastRects = rects.size();
    // Already sorted and banded as a region keeps its rectangles.
    QRegion region;
    region.setRects(rects.constData(), int(rects.size()));
    return region;
}

void MoteLayer::clear()
{
    auto *const bits = reinterpret_cast<std::uint32_t *>(m_layer.bits());
    const qsizetype stride = m_layer.bytesPerLine() / 4;
    for (const QRect &area : std::as_const(m_drawn)) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            std::fill_n(bits + qsizetype(y) * stride + area.left(), area.width(), 0u);
    }
    m_drawn.clear();
}

void MoteLayer::fill(const StardustMotes::Dot &dot, std::uint32_t colour)
{
    // On the half-size grid.
    const double cx = dot.x / 2;
    const double cy = dot.y / 2;
    const double side = dot.size / 2;
    if (!(side > 0) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(side))
        return;
    const double left = cx - side / 2;
    const double right = cx + side / 2;
    const double top = cy - side / 2;
    const double bottom = cy + side / 2;
    const int width = m_layer.width();
    const int height = m_layer.height();
    if (right <= 0 || bottom <= 0 || left >= width || top >= height)
        return;
    const int x0 = std::max(0, int(std::floor(left)));
    const int x1 = std::min(width - 1, int(std::ceil(right)) - 1);
    const int y0 = std::max(0, int(std::floor(top)));
    const int y1 = std::min(height - 1, int(std::ceil(bottom)) - 1);
    if (x1 < x0 || y1 < y0)
        return;
    const int columns = x1 - x0 + 1;
    const int rows = y1 - y0 + 1;
    const float opacity = (float(dot.level % StardustMotes::Shades) + 0.5f) / StardustMotes::Shades;
    auto *const bits = reinterpret_cast<std::uint32_t *>(m_layer.bits());
    const qsizetype stride = m_layer.bytesPerLine() / 4;
    bool drawn = false;
    // Blends the colour into a pixel of the dot's box at its coverage.
    const auto lay = [&](int i, int j, float cover) {
        // Rounded as lround would: the product is never negative.
        const auto a = std::uint32_t(std::min(1.0f, cover) * opacity * 255 + 0.5f);
        if (a == 0)
            return;
        std::uint32_t &pixel = bits[qsizetype(y0 + j) * stride + x0 + i];
        pixel = DirectPixels::over(byteMul(colour, a), pixel);
        drawn = true;
    };
    if (dot.size < 2) {
        // A square: the part of each pixel it covers, across times down.
        for (int j = 0; j < rows; ++j) {
            const float down = overlap(y0 + j, top, bottom);
            for (int i = 0; i < columns; ++i)
                lay(i, j, down * overlap(x0 + i, left, right));
        }
    } else {
        // A round dot: each pixel's covered area summed over thin columns,
        // each column the chord of the circle through its middle. Worked
        // out from the box's corner, where floats keep ample precision.
        const auto r = float(side / 2);
        const float rr = r * r;
        const auto mx = float(cx - x0);
        const auto my = float(cy - y0);
        for (int i = 0; i < columns; ++i) {
            // Each slice's chord, as the rows it spans.
            alignas(16) float low[Slices];
            alignas(16) float high[Slices];
#if defined(__SSE2__)
            const __m128 zero = _mm_setzero_ps();
            for (int k = 0; k < Slices; k += 4) {
                const __m128 dx = _mm_sub_ps(_mm_add_ps(_mm_set1_ps(float(i)),
                                                        _mm_load_ps(SliceMiddles + k)),
                                             _mm_set1_ps(mx));
                const __m128 h = _mm_sqrt_ps(
                    _mm_max_ps(zero, _mm_sub_ps(_mm_set1_ps(rr), _mm_mul_ps(dx, dx))));
                _mm_store_ps(low + k, _mm_sub_ps(_mm_set1_ps(my), h));
                _mm_store_ps(high + k, _mm_add_ps(_mm_set1_ps(my), h));
            }
            for (int j = 0; j < rows; ++j) {
                const __m128 from = _mm_set1_ps(float(j));
                const __m128 to = _mm_set1_ps(float(j + 1));
                __m128 sum = zero;
                for (int k = 0; k < Slices; k += 4) {
                    const __m128 in = _mm_sub_ps(_mm_min_ps(to, _mm_load_ps(high + k)),
                                                 _mm_max_ps(from, _mm_load_ps(low + k)));
                    sum = _mm_add_ps(sum, _mm_max_ps(zero, in));
                }
                sum = _mm_add_ps(sum, _mm_movehl_ps(sum, sum));
                sum = _mm_add_ss(sum, _mm_shuffle_ps(sum, sum, 1));
                lay(i, j, _mm_cvtss_f32(sum) / Slices);
            }
#else
            for (int k = 0; k < Slices; ++k) {
                const float dx = float(i) + SliceMiddles[k] - mx;
                const float h = std::sqrt(std::max(0.0f, rr - dx * dx));
                low[k] = my - h;
                high[k] = my + h;
            }
            for (int j = 0; j < rows; ++j) {
                float sum = 0;
                for (int k = 0; k < Slices; ++k)
                    sum += std::max(0.0f,
                                    std::min(float(j + 1), high[k]) - std::max(float(j), low[k]));
                lay(i, j, sum / Slices);
            }
#endif
        }
    }
    // Scaled up, a pixel reaches a full-size pixel into its neighbours.
    if (drawn) {
        // In full-size pixels, onto squares of 2 · Tile of them.
        constexpr int Side = 2 * Tile;
        m_marks.mark(std::max(0, 2 * x0 - 1) / Side,
                     std::max(0, 2 * y0 - 1) / Side,
                     std::min(2 * width - 1, 2 * x1 + 2) / Side,
                     std::min(2 * height - 1, 2 * y1 + 2) / Side);
    }
}

void MoteLayer::draw(const std::vector<StardustMotes::Dot> &dots,
                     QSize stage,
                     const QColor &ink,
                     const QColor &glow)
{
    const QSize half(std::max(1, (stage.width() + 1) / 2), std::max(1, (stage.height() + 1) / 2));
    if (m_layer.size() != half) {
        m_layer = QImage(half, QImage::Format_ARGB32_Premultiplied);
        m_layer.fill(Qt::transparent);
        m_drawn.clear();
    } else {
        clear();
    }
    m_marks.reset(0, 0, (half.width() + Tile - 1) / Tile, (half.height() + Tile - 1) / Tile);
    const std::uint32_t colours[2] = {qPremultiply(ink.rgba()), qPremultiply(glow.rgba())};
    // In level order, as one fill a level would lay them.
    std::vector<int> counts(StardustMotes::Levels + 1, 0);
    for (const StardustMotes::Dot &dot : dots) {
        if (dot.level >= 0 && dot.level < StardustMotes::Levels)
            ++counts[std::size_t(dot.level) + 1];
    }
    for (int level = 0; level < StardustMotes::Levels; ++level)
        counts[std::size_t(level) + 1] += counts[std::size_t(level)];
    std::vector<const StardustMotes::Dot *> ordered(std::size_t(counts.back()));
    for (const StardustMotes::Dot &dot : dots) {
        if (dot.level >= 0 && dot.level < StardustMotes::Levels)
            ordered[std::size_t(counts[std::size_t(dot.level)]++)] = &dot;
    }
    for (const StardustMotes::Dot *dot : ordered)
        fill(*dot, colours[dot->level < StardustMotes::Shades ? 0 : 1]);

    // The touched squares, a band of rows at a time, neighbours joined, and
    // the same on the layer.
    constexpr int Side = 2 * Tile;
    m_reach = m_marks.region(Side, 2 * half);
    m_drawn.reserve(m_reach.rectCount());
    for (const QRect &area : m_reach)
        m_drawn.append(QRect(QPoint(area.left() / 2, area.top() / 2),
                             QPoint(area.right() / 2, area.bottom() / 2)));
    m_line.resize(std::size_t(half.width()) + 2);
    m_row.resize(std::size_t(2 * half.width()) + 2);
}

void MoteLayer::layOver(QPainter &painter) const
{
    if (m_layer.isNull() || m_reach.isEmpty())
        return;
    const std::optional<DirectPixels::Target> target
        = DirectPixels::target(painter, DirectPixels::Use::Blend);
    const QPointF corner = target ? target->transform.map(QPointF()) : QPointF();
    if (!target || corner.x() != std::floor(corner.x()) || corner.y() != std::floor(corner.y())) {
        // Scaled or off the pixel grid: Qt scales the drawn part on the way.
        const QRect bounds = m_reach.boundingRect();
        const QRect part = QRect(bounds.topLeft() / 2, bounds.size() / 2).adjusted(-1, -1, 1, 1)
                           & m_layer.rect();
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(part.topLeft()) * 2, QSizeF(part.size()) * 2),
                          m_layer,
                          part);
        painter.restore();
        return;
    }
    const QPoint origin(int(corner.x()), int(corner.y()));
    const QRegion reach = target->allowed & m_reach.translated(origin);
    auto *pixels = reinterpret_cast<std::uint32_t *>(target->image->bits());
    const qsizetype stride = target->image->bytesPerLine() / 4;
    const int width = m_layer.width();
    const int height = m_layer.height();
    const auto *const layer = reinterpret_cast<const std::uint32_t *>(m_layer.constBits());
    const qsizetype layerStride = m_layer.bytesPerLine() / 4;
    // The runs lie scattered over memory last touched while the layer was
    // drawn: the pixels of the runs a little ahead are asked for early.
    const auto ahead = [&](const QRect &area) {
        // Both ends of every layer row the run mixes, and of its own rows.
        const int from = std::clamp((area.left() - origin.x()) / 2 - 1, 0, width - 1);
        const int to = std::clamp((area.right() - origin.x()) / 2 + 1, 0, width - 1);
        const int top = std::clamp((area.top() - origin.y()) / 2 - 1, 0, height - 1);
        const int bottom = std::clamp((area.bottom() - origin.y()) / 2 + 1, 0, height - 1);
        for (int row = top; row <= bottom; ++row) {
            const std::uint32_t *line = layer + row * layerStride;
            __builtin_prefetch(line + from);
            __builtin_prefetch(line + to);
        }
        for (int y = area.top(); y <= area.bottom(); ++y) {
            __builtin_prefetch(pixels + qsizetype(y) * stride + area.left(), 1);
            __builtin_prefetch(pixels + qsizetype(y) * stride + area.right(), 1);
        }
    };
    constexpr int Ahead = 8;
    const QRect *const first = reach.begin();
    const QRect *const last = reach.end();
    for (const QRect *at = first; at != last && at != first + Ahead; ++at)
        ahead(*at);
    for (const QRect *at = first; at != last; ++at) {
        if (last - at > Ahead)
            ahead(at[Ahead]);
        const QRect &area = *at;
        const int left = area.left() - origin.x();
        const int right = area.right() - origin.x();
        const int count = right - left + 1;
        if (left < 0 || right >= 2 * width || count > int(m_row.size()))
            continue; // off the layer: the reach lies on it
        // The layer pixels the run reads, one more either side, the edges
        // repeated.
        const int from = left / 2 - 1;
        const int to = right / 2 + 1;
        // Indexed by layer column, from -1 to the width.
        std::uint32_t *line = m_line.data() + 1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            // Down first, once for each layer pixel the run reads; then across.
            const int down = y - origin.y();
            const int near = std::min(down / 2, height - 1);
            const int far = std::clamp(down % 2 ? near + 1 : near - 1, 0, height - 1);
            const std::uint32_t *upper = layer + near * layerStride;
            const std::uint32_t *lower = layer + far * layerStride;
            std::uint32_t any = 0;
            int i = std::max(0, from);
            const int last = std::min(width - 1, to);
#if defined(__SSE2__)
            __m128i anyWide = _mm_setzero_si128();
            for (; i + 3 <= last; i += 4) {
                const __m128i mixed
                    = nearer(_mm_loadu_si128(reinterpret_cast<const __m128i *>(upper + i)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i *>(lower + i)));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(line + i), mixed);
                anyWide = _mm_or_si128(anyWide, mixed);
            }
            any = _mm_movemask_epi8(_mm_cmpeq_epi8(anyWide, _mm_setzero_si128())) != 0xffff;
#endif
            for (; i <= last; ++i) {
                line[i] = nearer(upper[i], lower[i]);
                any |= line[i];
            }
            if (!any)
                continue;
            if (from < 0)
                line[from] = line[0];
            if (to > width - 1)
                line[to] = line[width - 1];
            // Each layer pixel gives two full-size ones, a quarter of the
            // way to its left and to its right neighbour.
            const int i0 = left / 2;
            const int i1 = right / 2;
            std::uint32_t *pairs = m_row.data();
            i = i0;
#if defined(__SSE2__)
            for (; i + 3 <= i1; i += 4) {
                const auto load = [&](int from4) {
                    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(line + from4));
                };
                const __m128i middle = load(i);
                const __m128i toLeft = nearer(middle, load(i - 1));
                const __m128i toRight = nearer(middle, load(i + 1));
                auto *out = reinterpret_cast<__m128i *>(pairs + 2 * (i - i0));
                _mm_storeu_si128(out, _mm_unpacklo_epi32(toLeft, toRight));
                _mm_storeu_si128(out + 1, _mm_unpackhi_epi32(toLeft, toRight));
            }
#endif
            for (; i <= i1; ++i) {
                pairs[2 * (i - i0)] = nearer(line[i], line[i - 1]);
                pairs[2 * (i - i0) + 1] = nearer(line[i], line[i + 1]);
            }
            DirectPixels::blendOver(pixels + qsizetype(y) * stride + area.left(),
                                    m_row.data() + (left - 2 * i0),
                                    count,
                                    target->opacity);
        }
    }
}
