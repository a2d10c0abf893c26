/*
 * Chooses a widget's unit and fits list rows into its padded height. Columns are added only when
 * one cannot hold the rows, and only a single column stretches its rows.
 */
#include "Faces/Boards/Kit/WidgetLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

qreal WidgetLayout::unitFor(const QSizeF &size, qreal hostUnit)
{
    if (std::isfinite(hostUnit) && hostUnit > 0)
        return hostUnit;
    const qreal w = std::max<qreal>(0, size.width());
    const qreal h = std::max<qreal>(0, size.height());
    if (h > 1.2 * w)
        return 0.46 * h;
    return std::min(w, h);
}

WidgetLayout::ListFit WidgetLayout::list(int count, qreal row, int maxColumns, bool header) const
{
    const qreal u = unit;
    const qreal inner = std::max<qreal>(0, size.height() - 2 * pad());
    const qreal head = header ? 0.05 * u + 1.25 * (0.078 * u) : 0;
    const qreal avail = inner - head;
    const qreal rowHeight = row * u;
    const qreal quotient = avail / rowHeight;
    // Also catches a NaN row height, for which every comparison is false.
    if (!(rowHeight > 0) || !std::isfinite(quotient))
        return {};

    constexpr qreal MostRows = 1 << 20;
    // Capped before the cast, as a huge quotient would overflow int.
    const int fit = quotient >= 1 ? int(std::min(std::trunc(quotient), MostRows)) : 1;
    const int cap = std::max(1, maxColumns);
    const long long rows = std::max(0, count);
    const long long needed = (rows + fit - 1) / fit;
    const int columns = int(std::clamp<long long>(needed, 1, cap));

    if (columns == 1) {
        const qreal limit = wide() ? 1.45 : 1.12;
        // With 64.25 available, two rows of 22 could grow by 1.46 but stop at 1.12 in a narrow
        // widget.
        const qreal scale = std::clamp(avail / (qreal(std::max(1LL, rows)) * rowHeight), 1.0, limit);
        // The small addition keeps an exact fit from rounding down to one row fewer.
        const qreal perColumn = std::floor(avail / (rowHeight * scale) + 0.000001);
        return {int(std::clamp<qreal>(perColumn, 1, MostRows)), 1, scale};
    }
    const long long perColumn = (rows + columns - 1) / columns;
    return {int(std::min<long long>(fit, perColumn)), columns, 1};
}
