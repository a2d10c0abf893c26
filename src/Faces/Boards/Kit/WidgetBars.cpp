/*
 * Computes the geometry of a bar chart and paints it. The layout step scales the values against
 * the largest finite one and returns a bar and label rect per value; the drawing step walks that
 * list in the same order, picking colours by the highlight flag. Both take the label font from one
 * helper, so the height set aside for labels matches the text drawn there.
 */
#include "Faces/Boards/Kit/WidgetBars.h"

#include "Faces/Boards/Kit/WidgetText.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace WidgetBars {

static QFont labelFont(const WidgetLayout &layout)
{
    return WidgetText::rounded(0.9 * 0.066 * layout.unit, QFont::DemiBold);
}

QList<Column> columns(const QRectF &rect,
                      const QList<double> &values,
                      qsizetype labelCount,
                      std::optional<int> highlight,
                      const WidgetLayout &layout)
{
    const qsizetype n = values.size();
    if (n == 0 || rect.width() <= 0 || rect.height() <= 0)
        return {};
    // The starting 1 only stands when no value is finite. The first finite value replaces it, so
    // 0.2 and 0.4 scale against 0.4 and the larger fills the height.
    double top = 1;
    bool any = false;
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        top = any ? std::max(top, v) : v;
        any = true;
    }
    // Keeps the divisor positive when the values are all zero or negative.
    top = std::max(top, 1e-9);
    // An index outside the series matches no column, so no bar is highlighted.
    const qsizetype hi = highlight.value_or(int(n - 1));

    const qreal columnWidth = rect.width() / qreal(n);
    const qreal labelHeight = WidgetText::lineHeight(labelFont(layout));
    const qreal spacing = 0.3 * 0.066 * layout.unit;
    QList<Column> result;
    result.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const qreal left = rect.left() + qreal(i) * columnWidth;
        const bool labelled = i < labelCount;
        // Only a labelled column gives up height for the label and the gap above it.
        const qreal gh = std::max<qreal>(0, rect.height() - (labelled ? labelHeight + spacing : 0));
        const qreal gw = columnWidth;
        const double v = values.at(i);
        const double share = std::isfinite(v) ? v / top : 0;
        // The unit caps the width so that a few wide columns keep slim bars: at unit 100 a column
        // of 10 gets 5.6, one of 40 gets 11.
        const qreal barWidth = std::min(0.11 * layout.unit, 0.56 * gw);
        // A bar never grows past its area nor shrinks below a fifth of the
        // column's width, so zeros and negatives still show a stub.
        const qreal barHeight = std::min(gh, std::max(0.2 * gw, share * gh));
        Column c;
        c.bar = QRectF(left + (gw - barWidth) / 2, rect.top() + gh - barHeight, barWidth, barHeight);
        if (labelled)
            c.label = QRectF(left, rect.bottom() - labelHeight, gw, labelHeight);
        c.highlighted = i == hi;
        result << c;
    }
    return result;
}

void draw(QPainter &painter,
          const QRectF &rect,
          const QList<double> &values,
          const QStringList &labels,
          std::optional<int> highlight,
          const QColor &tint,
          const QColor &faint,
          const WidgetLayout &layout,
          const QColor &labelPrimary,
          const QColor &labelSecondary)
{
    const QList<Column> all = columns(rect, values, labels.size(), highlight, layout);
    if (all.isEmpty())
        return;
    const QFont font = labelFont(layout);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Column &c = all.at(i);
        const qreal radius = std::min(c.bar.width(), c.bar.height()) / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.highlighted ? tint : faint);
        painter.drawRoundedRect(c.bar, radius, radius);
        // A label rect is only set for indexes below the label count, so this test also keeps the
        // lookup in range.
        if (!c.label.isEmpty())
            WidgetText::line(painter,
                             c.label,
                             labels.at(i),
                             font,
                             c.highlighted ? labelPrimary : labelSecondary,
                             Qt::AlignCenter);
    }
    painter.restore();
}

} // namespace WidgetBars
