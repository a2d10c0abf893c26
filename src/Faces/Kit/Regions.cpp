#include "Faces/Kit/Regions.h"

#include <QRectF>
#include <QtMath>

#include <algorithm>
#include <cstring>
#include <span>

namespace Regions {

namespace {

QRegion unite(std::span<const QRect> rects)
{
    constexpr std::size_t Few = 8;
    if (rects.size() <= Few) {
        QRegion region;
        for (const QRect &rect : rects)
            region += rect;
        return region;
    }
    const std::size_t half = rects.size() / 2;
    return unite(rects.first(half)) + unite(rects.subspan(half));
}

int tileOf(int pixel, int side)
{
    return pixel >= 0 ? pixel / side : -((-pixel + side - 1) / side);
}

// A band's parts of the region's rectangles, each cut to the band's rows,
// sorted along it.
struct Part
{
    int left, right, top, bottom;
};
using Bands = std::vector<std::vector<Part>>;

// The region's parts in bands of `band` rows from `top`.
Bands parts(const QRegion &region, int top, int bands, int band)
{
    Bands parts(static_cast<std::size_t>(bands));
    for (const QRect &rect : region) {
        for (int b = (rect.top() - top) / band; b <= (rect.bottom() - top) / band; ++b) {
            const int from = std::max(rect.top(), top + b * band);
            const int to = std::min(rect.bottom(), top + (b + 1) * band - 1);
            parts[std::size_t(b)].push_back({rect.left(), rect.right(), from, to});
        }
    }
    for (std::vector<Part> &inBand : parts)
        std::sort(inBand.begin(), inBand.end(), [](const Part &a, const Part &b) {
            return a.left < b.left;
        });
    return parts;
}

// Bands twice as high: each pair merged, already sorted, and the halves of
// one rectangle made one part again.
Bands doubled(const Bands &bands)
{
    Bands twice((bands.size() + 1) / 2);
    for (std::size_t b = 0; b < bands.size(); b += 2) {
        std::vector<Part> &merged = twice[b / 2];
        const std::vector<Part> &upper = bands[b];
        const std::vector<Part> none;
        const std::vector<Part> &lower = b + 1 < bands.size() ? bands[b + 1] : none;
        merged.reserve(upper.size() + lower.size());
        auto u = upper.begin();
        auto l = lower.begin();
        while (u != upper.end() || l != lower.end()) {
            const bool takeUpper = l == lower.end() || (u != upper.end() && u->left <= l->left);
            const Part &part = takeUpper ? *u++ : *l++;
            if (!merged.empty() && merged.back().left == part.left
                && merged.back().right == part.right) {
                merged.back().top = std::min(merged.back().top, part.top);
                merged.back().bottom = std::max(merged.back().bottom, part.bottom);
                continue;
            }
            merged.push_back(part);
        }
    }
    return twice;
}

// Each band's parts less than `gap` columns apart joined, and each band as
// high as what it holds: sorted down the page and along each band.
QList<QRect> joined(const Bands &parts, int gap)
{
    QList<QRect> rects;
    for (const std::vector<Part> &inBand : parts) {
        if (inBand.empty())
            continue;
        int high = inBand.front().top;
        int low = inBand.front().bottom;
        for (const Part &part : inBand) {
            high = std::min(high, part.top);
            low = std::max(low, part.bottom);
        }
        const qsizetype first = rects.size();
        for (const Part &part : inBand) {
            if (rects.size() > first && part.left - rects.last().right() - 1 < gap)
                rects.last().setRight(std::max(rects.last().right(), part.right));
            else
                rects.append(QRect(QPoint(part.left, high), QPoint(part.right, low)));
        }
    }
    return rects;
}

} // namespace

QRegion fewer(const QRegion &region, int most, qint64 rectCost)
{
    if (region.rectCount() <= std::max(1, most))
        return region;
    const QRect bounds = region.boundingRect();
    const auto areaOf = [](const QRect &rect) { return qint64(rect.width()) * rect.height(); };
    QList<QRect> best{bounds};
    qint64 bestCost = areaOf(bounds) + rectCost;
    // The region is cut into the finest bands once; each coarser height
    // merges the bands of the one before.
    constexpr int Finest = 8;
    Bands bands = parts(region, bounds.top(), (bounds.height() + Finest - 1) / Finest, Finest);
    for (int band = Finest; band < bounds.height(); band *= 2) {
        if (band > Finest)
            bands = doubled(bands);
        // Joining across a gap costs the band's rows over it.
        const int gap = int(std::clamp<qint64>(rectCost / band, 1, bounds.width()));
        QList<QRect> rects = joined(bands, gap);
        if (rects.size() > most)
            continue;
        qint64 cost = rectCost * rects.size();
        for (const QRect &rect : std::as_const(rects))
            cost += areaOf(rect);
        if (cost < bestCost) {
            bestCost = cost;
            best = std::move(rects);
        }
    }
    QRegion merged;
    merged.setRects(best.constData(), int(best.size()));
    return merged;
}

QRegion united(const QList<QRect> &rects)
{
    return unite(std::span<const QRect>(rects.constData(), std::size_t(rects.size())));
}

QRegion grown(const QRegion &region, int margin)
{
    if (margin <= 0 || region.isEmpty())
        return region;
    // Across first: a region's rectangles lie in bands of equal rows, sorted
    // along each, so widening them keeps that order and only joins those that
    // come to touch. Then down: the band region moved by every offset up to
    // the margin either way, united, a doubling at a time. Each step is a
    // union of two sorted regions, not one per rectangle.
    QList<QRect> wide;
    wide.reserve(region.rectCount());
    for (const QRect &rect : region) {
        const QRect grown = rect.adjusted(-margin, 0, margin, 0);
        if (!wide.isEmpty() && wide.last().top() == grown.top()
            && wide.last().right() + 1 >= grown.left())
            wide.last().setRight(std::max(wide.last().right(), grown.right()));
        else
            wide.append(grown);
    }
    QRegion across;
    across.setRects(wide.constData(), int(wide.size()));
    // Every offset 0 ..< span, then moved up by the margin.
    const int span = 2 * margin + 1;
    QRegion down = across;
    int covered = 1;
    while (2 * covered <= span) {
        down += down.translated(0, covered);
        covered *= 2;
    }
    if (covered < span)
        down += down.translated(0, span - covered);
    return down.translated(0, -margin);
}

void clip(const QRegion &region, const QRect &rect, QList<QRect> &parts)
{
    parts.clear();
    if (rect.isEmpty())
        return;
    // A region keeps its rectangles in bands down the page: those above
    // `rect` are passed over by a search, and the walk stops below it.
    const QRect *end = region.end();
    const QRect *first = std::partition_point(region.begin(), end, [&](const QRect &part) {
        return part.bottom() < rect.top();
    });
    for (const QRect *part = first; part != end && part->top() <= rect.bottom(); ++part) {
        const QRect cut = *part & rect;
        if (!cut.isEmpty())
            parts.append(cut);
    }
}

QRegion inkTiles(const QImage &image, const QRect &pixels, int side, qreal ratio)
{
    const QRect within = pixels & image.rect();
    if (within.isEmpty() || image.depth() != 32 || side < 1)
        return {};
    const QRect tiles(QPoint(within.left() / side, within.top() / side),
                      QPoint(within.right() / side, within.bottom() / side));
    Tiles marks(QRect(QPoint(), QSizeF(QSizeF(image.size()) / ratio).toSize()), qCeil(side / ratio));
    for (int ty = tiles.top(); ty <= tiles.bottom(); ++ty) {
        const int y0 = ty * side;
        const int y1 = std::min(image.height(), y0 + side);
        for (int tx = tiles.left(); tx <= tiles.right(); ++tx) {
            const int x0 = tx * side;
            const int x1 = std::min(image.width(), x0 + side);
            bool inked = false;
            for (int y = y0; y < y1 && !inked; ++y) {
                const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
                quint32 any = 0;
                for (int x = x0; x < x1; ++x)
                    any |= row[x];
                inked = any != 0;
            }
            if (inked) {
                marks.mark(QRectF(QPointF(x0, y0) / ratio, QSizeF(x1 - x0, y1 - y0) / ratio)
                               .toAlignedRect());
            }
        }
    }
    return marks.region();
}

QRect differing(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format() || a.depth() != 32)
        return {};
    const int width = a.width();
    const std::size_t rowBytes = std::size_t(width) * 4;
    int top = -1;
    int bottom = -1;
    int left = width;
    int right = -1;
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const quint32 *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const quint32 *>(b.constScanLine(y));
        if (std::memcmp(ra, rb, rowBytes) == 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        int first = 0;
        while (ra[first] == rb[first])
            ++first;
        int last = width - 1;
        while (ra[last] == rb[last])
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

int nextMarked(const std::uint8_t *marks, int from, int count)
{
    while (from + 8 <= count) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, marks + from, sizeof eight);
        if (eight != 0)
            break;
        from += 8;
    }
    while (from < count && !marks[from])
        ++from;
    return from;
}

Tiles::Tiles(const QRect &bounds, int side)
    : m_side(std::max(1, side))
{
    if (bounds.isEmpty())
        return;
    m_left = tileOf(bounds.left(), m_side);
    m_top = tileOf(bounds.top(), m_side);
    m_columns = tileOf(bounds.right(), m_side) - m_left + 1;
    m_rows = tileOf(bounds.bottom(), m_side) - m_top + 1;
    m_marked.assign(std::size_t(m_columns) * std::size_t(m_rows), 0);
    m_markedRows.assign(std::size_t(m_rows), 0);
}

void Tiles::mark(const QRect &rect)
{
    if (rect.isEmpty() || m_columns == 0)
        return;
    const int left = std::max(0, tileOf(rect.left(), m_side) - m_left);
    const int right = std::min(m_columns - 1, tileOf(rect.right(), m_side) - m_left);
    const int top = std::max(0, tileOf(rect.top(), m_side) - m_top);
    const int bottom = std::min(m_rows - 1, tileOf(rect.bottom(), m_side) - m_top);
    if (left > right || top > bottom)
        return;
    for (int row = top; row <= bottom; ++row) {
        m_markedRows[std::size_t(row)] = 1;
        std::fill_n(m_marked.begin() + std::ptrdiff_t(row) * m_columns + left,
                    right - left + 1,
                    std::uint8_t(1));
    }
}

QRegion Tiles::region() const
{
    QList<QRect> rects;
    // The last band's rectangles, and where its runs begin in `rects`.
    qsizetype bandFrom = 0;
    int bandRow = -2;
    std::vector<std::pair<int, int>> runs;
    std::vector<std::pair<int, int>> bandRuns;
    for (int row = 0; row < m_rows; ++row) {
        if (!m_markedRows[std::size_t(row)])
            continue;
        const std::uint8_t *marks = m_marked.data() + std::ptrdiff_t(row) * m_columns;
        runs.clear();
        for (int column = 0; column < m_columns;) {
            if (!marks[column]) {
                column = nextMarked(marks, column + 1, m_columns);
                continue;
            }
            int end = column;
            while (end + 1 < m_columns && marks[end + 1])
                ++end;
            runs.emplace_back(column, end);
            column = end + 1;
        }
        const int top = (m_top + row) * m_side;
        if (bandRow == row - 1 && runs == bandRuns) {
            // Alike the row above: its band grows down.
            for (qsizetype i = bandFrom; i < rects.size(); ++i)
                rects[i].setBottom(top + m_side - 1);
        } else {
            bandFrom = rects.size();
            bandRuns = runs;
            for (const auto &[first, last] : runs)
                rects.append(
                    QRect((m_left + first) * m_side, top, (last - first + 1) * m_side, m_side));
        }
        bandRow = row;
    }
    // Already sorted and banded as a region keeps its rectangles.
    QRegion region;
    region.setRects(rects.constData(), int(rects.size()));
    return region;
}

} // namespace Regions
