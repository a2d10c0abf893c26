/*
 * Works out where the streaks stand at a given time and blends them into a 32-bit image. place()
 * comes first: it asks fall() about each drop slot of each column and keeps the falling ones in
 * pixels of the view, and layOver() then draws that stored layout at the origin and within the
 * area it is given. Positions come from hashes of the column and drop numbers, so the same time
 * gives the same picture and no drop moves from its previous place.
 */
#include "Faces/Backdrops/RainDrops.h"

#include "Faces/Kit/DirectPixels.h"

#include <QImage>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// Columns of drops, in points.
constexpr double CellPoints = 6.0;

float fract(float x)
{
    return x - std::floor(x);
}

float hash(float n)
{
    return fract(std::sin(n * 12.9898f) * 43758.547f);
}

} // namespace

RainDrops::Fall RainDrops::fall(int cell, int drop, float time, float intensity)
{
    const float c = float(cell);
    const float h = hash(c * 3.1f + float(drop) * 17.3f);
    // Slots hashing below 0.7 stay empty. It also keeps h - 0.5 in the alpha below at 0.2 or more.
    if (h < 0.7f)
        return {};
    const float speed = 0.45f + 0.6f * hash(c + float(drop) * 5.7f);
    // The head wraps at 1 + Length, not at 1, so the tail leaves the bottom before the drop starts
    // again at the top. With h = 0.8 and intensity 1, alpha is 0.55 * 0.3 * 2 = 0.33.
    return {true,
            fract(h * 7.0f + time * speed) * (1.0f + Length),
            0.55f * intensity * (h - 0.5f) * 2.0f};
}

void RainDrops::place(QSizeF size, qreal pixelsPerPoint, double time, float intensity)
{
    m_pixels = QSize(qCeil(size.width() * pixelsPerPoint), qCeil(size.height() * pixelsPerPoint));
    m_columns.clear();
    if (m_pixels.isEmpty())
        return;
    const float rows = float(size.height() * pixelsPerPoint);
    m_length = Length * rows;
    m_width = std::max(1, qRound(pixelsPerPoint));
    const int width = m_pixels.width();
    const int height = m_pixels.height();
    for (int cell = 0; cell * CellPoints < size.width(); ++cell) {
        Column column;
        // The middle of the cell: at 2 pixels per point, cells 0 and 1 stand at x = 6 and 18.
        column.x = int(std::floor((cell + 0.5) * CellPoints * pixelsPerPoint));
        for (int i = 0; i < DropsPerColumn; ++i) {
            const Fall f = fall(cell, i, float(time), intensity);
            if (!f.falls)
                continue;
            Drop &d = column.drop[column.drops++];
            d.head = f.head * rows;
            d.alpha = f.alpha;
            // A row of slack either way; the blend tests each row exactly.
            d.top = std::max(0, int(std::floor(d.head - m_length - 0.5f)) - 1);
            d.bottom = std::min(height - 1, int(std::floor(d.head - 0.5f)) + 1);
        }
        // A last cell cut off by the edge may have its middle outside the view: 14 points at 1
        // pixel per point put cell 2 at x = 15.
        if (column.drops == 0 || column.x >= width)
            continue;
        m_columns.push_back(column);
    }
}

void RainDrops::layOver(QImage &target, QPoint origin, const QRect &area, std::uint32_t tint) const
{
    const QRect part = area & QRect(origin, m_pixels) & target.rect();
    if (part.isEmpty() || target.depth() != 32)
        return;
    // bits() detaches an image that shares its memory, so copies of target held elsewhere keep
    // their pixels.
    auto *pixels = reinterpret_cast<std::uint32_t *>(target.bits());
    const qsizetype stride = target.bytesPerLine() / 4;
    const std::uint32_t colour = tint | 0xff000000u;
    const float perRow = 1.0f / m_length;
    for (const Column &column : m_columns) {
        const int left = std::max(part.left(), column.x + origin.x());
        const int right = std::min(part.right(), column.x + m_width - 1 + origin.x());
        if (left > right)
            continue;
        // Each wet row once, though a column's trails may overlap.
        int top = part.bottom() + 1;
        int bottom = part.top() - 1;
        for (int i = 0; i < column.drops; ++i) {
            top = std::min(top, column.drop[i].top + origin.y());
            bottom = std::max(bottom, column.drop[i].bottom + origin.y());
        }
        top = std::max(top, part.top());
        bottom = std::min(bottom, part.bottom());
        for (int y = top; y <= bottom; ++y) {
            const float centre = float(y - origin.y()) + 0.5f;
            float alpha = 0;
            for (int k = 0; k < column.drops; ++k) {
                // Rows from the pixel's centre down to the head. With the head at 10.5 and a
                // length of 8, row 8 is 2 behind and gets three quarters of the drop's alpha.
                // Where trails overlap, the stronger counts, not the sum.
                const float behind = column.drop[k].head - centre;
                if (behind >= 0 && behind < m_length)
                    alpha = std::max(alpha, column.drop[k].alpha * (1.0f - behind * perRow));
            }
            // The span from top to bottom covers all the column's drops, so dry rows between them
            // end here.
            if (alpha <= 0)
                continue;
            const std::uint32_t ink = DirectPixels::byteMul(colour,
                                                            std::uint32_t(std::min(alpha, 1.0f)
                                                                              * 255.0f
                                                                          + 0.5f));
            std::uint32_t *line = pixels + qsizetype(y) * stride;
            for (int x = left; x <= right; ++x)
                line[x] = DirectPixels::over(ink, line[x]);
        }
    }
}
