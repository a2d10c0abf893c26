#include "Faces/Backdrops/BackdropChanges.h"

#include "Faces/Kit/Regions.h"
#include "Faces/Kit/WideVectors.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Bands of about this many device rows share one row of rectangles: finer
// bands follow a change closer but cost more rectangles.
constexpr int BandPixels = 64;
// Changes fewer device pixels apart are sent as one rectangle.
constexpr int JoinPixels = 24;
// Past this share of the view or this many rectangles, writing the parts
// costs as much as writing the whole: a frame of scattered rain, or one
// that changes everywhere, is painted whole.
constexpr double MostShare = 0.45;
constexpr int MostRects = 128;

// The first of the two source pixels that each target pixel blends, as the
// bilinear scale-up picks it; with pairs, each pair of targets takes the
// upper one's.
void firstNeighbours(
    std::vector<int> &first, int sourceLength, double extent, int targetLength, bool pairs)
{
    first.resize(size_t(targetLength));
    const double step = extent / targetLength;
    for (int t = 0; t < targetLength; ++t) {
        const int at = pairs ? t & ~1 : t;
        const int fixed = int(std::floor(((at + 0.5) * step - 0.5) * 256));
        first[size_t(t)] = std::clamp(fixed >> 8, 0, sourceLength - 1);
    }
}

// The targets whose first neighbour lies in [from, to]; a source pixel
// that changed reaches those whose first neighbour is itself or the one
// before it.
std::pair<int, int> targets(const std::vector<int> &first, int from, int to)
{
    const auto begin = std::lower_bound(first.begin(), first.end(), from);
    const auto end = std::upper_bound(begin, first.end(), to);
    return {int(begin - first.begin()), int(end - first.begin()) - 1};
}

// Marks the columns where two rows differ; true when any does.
VELMARCH_WIDE_VECTORS bool markChanges(const std::uint32_t *__restrict now,
                                       const std::uint32_t *__restrict before,
                                       std::uint8_t *__restrict marks,
                                       int width)
{
    std::uint8_t any = 0;
    for (int x = 0; x < width; ++x) {
        const std::uint8_t differs = now[x] != before[x];
        marks[x] |= differs;
        any |= differs;
    }
    return any != 0;
}

} // namespace

void BackdropChanges::keep(const QImage &frame, QSizeF extent, QSize pixels)
{
    if (m_before.size() != frame.size() || m_before.format() != frame.format())
        m_before = QImage(frame.size(), frame.format());
    for (int y = 0; y < frame.height(); ++y)
        std::memcpy(m_before.scanLine(y), frame.constScanLine(y), size_t(frame.width()) * 4);
    m_extent = extent;
    m_pixels = pixels;
    m_known = !frame.isNull() && frame.depth() == 32;
}

std::optional<QRegion> BackdropChanges::compare(const QImage &frame,
                                                QSizeF extent,
                                                QSize pixels,
                                                bool rowPairs)
{
    const bool comparable = m_known && m_before.size() == frame.size()
                            && m_before.format() == frame.format() && m_extent == extent
                            && m_pixels == pixels && !pixels.isEmpty() && !extent.isEmpty();
    m_tooMuch = false;
    if (!comparable) {
        m_across.clear();
        keep(frame, extent, pixels);
        return std::nullopt;
    }
    const int width = frame.width();
    const int height = frame.height();
    if (m_across.size() != size_t(pixels.width()) || m_down.size() != size_t(pixels.height())
        || m_rowPairs != rowPairs) {
        firstNeighbours(m_across, width, extent.width(), pixels.width(), false);
        firstNeighbours(m_down, height, extent.height(), pixels.height(), rowPairs);
        m_rowPairs = rowPairs;
    }
    const double rowsPerPixel = extent.height() / pixels.height();
    const int bandRows = std::max(1, int(BandPixels * rowsPerPixel));
    const int joinColumns = std::max(1, int(JoinPixels * extent.width() / pixels.width()));

    QList<QRect> rects;
    m_columns.resize(size_t(width) + 1);
    std::uint8_t *marks = m_columns.data();
    for (int top = 0; top < height; top += bandRows) {
        const int end = std::min(height, top + bandRows);
        // A band's targets also blend the row below its last one.
        std::fill(m_columns.begin(), m_columns.end(), std::uint8_t(0));
        bool any = false;
        for (int y = top; y < std::min(height, end + 1); ++y) {
            const auto *now = reinterpret_cast<const std::uint32_t *>(frame.constScanLine(y));
            const auto *before = reinterpret_cast<const std::uint32_t *>(m_before.constScanLine(y));
            if (std::memcmp(now, before, size_t(width) * 4) != 0)
                any |= markChanges(now, before, marks, width);
        }
        if (!any)
            continue;
        const auto [y0, y1] = targets(m_down, top, end - 1);
        if (y0 > y1)
            continue;
        // A column's targets also blend the column after it.
        for (int x = 0; x < width; ++x)
            marks[x] |= marks[x + 1];
        marks[width] = 0;
        const qsizetype bandFrom = rects.size();
        for (int from = Regions::nextMarked(marks, 0, width); from < width;) {
            int to = from;
            int next = from;
            for (;;) {
                while (next < width && marks[next])
                    ++next;
                to = next - 1;
                next = Regions::nextMarked(marks, next, width);
                if (next >= width || next - to > joinColumns)
                    break;
            }
            const auto [x0, x1] = targets(m_across, from, to);
            if (x0 > x1) {
                from = next;
                continue;
            }
            if (rects.size() > bandFrom && rects.last().right() + 1 >= x0)
                rects.last().setRight(x1);
            else
                rects.append(QRect(QPoint(x0, y0), QPoint(x1, y1)));
            from = next;
        }
    }
    keep(frame, extent, pixels);
    qint64 area = 0;
    for (const QRect &rect : std::as_const(rects))
        area += qint64(rect.width()) * rect.height();
    m_tooMuch = rects.size() > MostRects
                || double(area) > MostShare * pixels.width() * pixels.height();
    if (m_tooMuch)
        return std::nullopt;
    // Bands lie apart and each band's rectangles are sorted along it, as a
    // region keeps them.
    QRegion region;
    region.setRects(rects.constData(), int(rects.size()));
    return region;
}
