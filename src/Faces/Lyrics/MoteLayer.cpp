#include "Faces/Lyrics/MoteLayer.h"

#include "Faces/Kit/DirectPixels.h"
#include "Faces/Kit/Regions.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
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

// The full-size pixels a dot may touch once scaled up, as fill marks them,
// out to the tracked squares.
QRect reachOf(const StardustMotes::Dot &dot)
{
    const double cx = dot.x / 2;
    const double cy = dot.y / 2;
    const double side = dot.size / 2;
    if (!(side > 0) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(side)
        || std::abs(cx) > 1e6 || std::abs(cy) > 1e6 || side > 1e6)
        return {};
    const int x0 = int(std::floor(cx - side / 2));
    const int x1 = int(std::ceil(cx + side / 2)) - 1;
    const int y0 = int(std::floor(cy - side / 2));
    const int y1 = int(std::ceil(cy + side / 2)) - 1;
    if (x1 < x0 || y1 < y0)
        return {};
    constexpr int Side = 2 * MoteLayer::Tile;
    const auto down = [](int v) { return int(std::floor(double(v) / Side)) * Side; };
    const int left = down(2 * x0 - 1);
    const int top = down(2 * y0 - 1);
    return QRect(QPoint(left, top),
                 QPoint(down(2 * x1 + 2) + Side - 1, down(2 * y1 + 2) + Side - 1));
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
    QList<QRect> squares;
    QRect bounds;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < then.size() || j < now.size()) {
        if (i < then.size() && j < now.size() && same(then[i], now[j])) {
            ++i;
            ++j;
            continue;
        }
        const bool gone = j == now.size() || (i < then.size() && before(then[i], now[j]));
        const QRect square = gone ? reachOf(then[i++]) : reachOf(now[j++]);
        if (!square.isEmpty()) {
            squares.append(square);
            bounds |= square;
        }
    }
    // Most motes move every frame: marked on a grid of the squares, not
    // united one by one. Dust flung far off a stage is rare; then the plain
    // union, rather than a grid that large.
    constexpr int Side = 2 * Tile;
    constexpr qint64 GridLimit = qint64(1) << 22;
    if (qint64(bounds.width() / Side + 1) * (bounds.height() / Side + 1) > GridLimit)
        return Regions::united(squares);
    Regions::Tiles tiles(bounds, Side);
    for (const QRect &square : std::as_const(squares))
        tiles.mark(square);
    return tiles.region();
}

void MoteLayer::clear()
{
    for (const QRect &area : std::as_const(m_drawn)) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb *>(m_layer.scanLine(y)) + area.left(),
                        area.width(),
                        QRgb(0));
    }
    m_drawn.clear();
    // Only the rows of squares marked.
    for (std::size_t ty = 0; ty < m_markedRows.size(); ++ty) {
        if (!m_markedRows[ty])
            continue;
        std::fill_n(m_marked.begin() + std::ptrdiff_t(ty) * m_columns, m_columns, 0);
        m_markedRows[ty] = 0;
    }
}

void MoteLayer::mark(int left, int top, int right, int bottom)
{
    // In full-size pixels, onto squares of 2 · Tile of them.
    constexpr int Side = 2 * Tile;
    left = std::max(0, left) / Side;
    top = std::max(0, top) / Side;
    right = std::min(2 * m_layer.width() - 1, right) / Side;
    bottom = std::min(2 * m_layer.height() - 1, bottom) / Side;
    for (int ty = top; ty <= bottom; ++ty) {
        m_markedRows[std::size_t(ty)] = 1;
        std::fill_n(m_marked.begin() + std::ptrdiff_t(ty) * m_columns + left, right - left + 1, 1);
    }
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
    m_cover.assign(std::size_t(columns) * std::size_t(rows), 0.0f);
    if (dot.size < 2) {
        // A square: the part of each pixel it covers, across times down.
        for (int j = 0; j < rows; ++j) {
            const float down = overlap(y0 + j, top, bottom);
            for (int i = 0; i < columns; ++i)
                m_cover[std::size_t(j * columns + i)] = down * overlap(x0 + i, left, right);
        }
    } else {
        // A round dot: each pixel's covered area summed over thin columns,
        // each column the chord of the circle through its middle.
        constexpr int Slices = 16;
        const double r = side / 2;
        for (int i = 0; i < columns; ++i) {
            for (int k = 0; k < Slices; ++k) {
                const double dx = x0 + i + (k + 0.5) / Slices - cx;
                if (std::abs(dx) >= r)
                    continue;
                const double h = std::sqrt(r * r - dx * dx);
                for (int j = 0; j < rows; ++j)
                    m_cover[std::size_t(j * columns + i)] += overlap(y0 + j, cy - h, cy + h)
                                                             / Slices;
            }
        }
    }
    const double opacity = double(dot.level % StardustMotes::Shades + 0.5) / StardustMotes::Shades;
    bool drawn = false;
    for (int j = 0; j < rows; ++j) {
        auto *line = reinterpret_cast<std::uint32_t *>(m_layer.scanLine(y0 + j)) + x0;
        for (int i = 0; i < columns; ++i) {
            const double cover = std::min(1.0f, m_cover[std::size_t(j * columns + i)]);
            // Rounded as lround would: the product is never negative.
            const auto a = std::uint32_t(cover * opacity * 255 + 0.5);
            if (a == 0)
                continue;
            const std::uint32_t s = byteMul(colour, a);
            line[i] = s + byteMul(line[i], 255 - (s >> 24));
            drawn = true;
        }
    }
    // Scaled up, a pixel reaches a full-size pixel into its neighbours.
    if (drawn)
        mark(2 * x0 - 1, 2 * y0 - 1, 2 * x1 + 2, 2 * y1 + 2);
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
        m_columns = (half.width() + Tile - 1) / Tile;
        m_rows = (half.height() + Tile - 1) / Tile;
        m_marked.assign(std::size_t(m_columns) * std::size_t(m_rows), 0);
        m_markedRows.assign(std::size_t(m_rows), 0);
        m_drawn.clear();
    } else {
        clear();
    }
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

    // The touched squares, a band of rows at a time, neighbours joined.
    QList<QRect> rects;
    const int fullWidth = 2 * half.width();
    const int fullHeight = 2 * half.height();
    constexpr int Side = 2 * Tile;
    for (int ty = 0; ty < m_rows; ++ty) {
        if (!m_markedRows[std::size_t(ty)])
            continue;
        const std::uint8_t *row = m_marked.data() + std::size_t(ty) * std::size_t(m_columns);
        for (int tx = 0; tx < m_columns;) {
            if (!row[tx]) {
                tx = Regions::nextMarked(row, tx + 1, m_columns);
                continue;
            }
            int end = tx;
            while (end + 1 < m_columns && row[end + 1])
                ++end;
            rects.append(QRect(QPoint(tx * Side, ty * Side),
                               QPoint(std::min(fullWidth, (end + 1) * Side) - 1,
                                      std::min(fullHeight, (ty + 1) * Side) - 1)));
            m_drawn.append(QRect(QPoint(tx * Tile, ty * Tile),
                                 QPoint(std::min(half.width(), (end + 1) * Tile) - 1,
                                        std::min(half.height(), (ty + 1) * Tile) - 1)));
            tx = end + 1;
        }
    }
    // Already in the order and shape a region keeps its rectangles in.
    m_reach = QRegion();
    m_reach.setRects(rects.constData(), int(rects.size()));
    m_line.resize(std::size_t(half.width()) + 2);
    m_row.resize(std::size_t(fullWidth) + 2);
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
    // The runs lie scattered over memory last touched while the layer was
    // drawn: the pixels of the runs a little ahead are asked for early.
    const auto ahead = [&](const QRect &area) {
        const int left = std::clamp(area.left() - origin.x(), 0, 2 * width - 1) / 2;
        for (int y = area.top(); y <= area.bottom(); y += 2) {
            const int row = std::clamp((y - origin.y()) / 2, 0, height - 1);
            __builtin_prefetch(m_layer.constScanLine(row) + 4 * left);
            __builtin_prefetch(pixels + qsizetype(y) * stride + area.left(), 1);
            __builtin_prefetch(pixels + qsizetype(y + 1) * stride + area.left(), 1);
        }
    };
    constexpr int Ahead = 3;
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
            const auto *upper = reinterpret_cast<const std::uint32_t *>(m_layer.constScanLine(near));
            const auto *lower = reinterpret_cast<const std::uint32_t *>(m_layer.constScanLine(far));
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
