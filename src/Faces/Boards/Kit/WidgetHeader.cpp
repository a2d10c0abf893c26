/*
 * Draws a one-line header: icon at the left, optional trailing text at the right, title in
 * between. All sizes derive from the font size, itself a fraction of the unit. The trailing text
 * is placed first because its left edge decides how much width the title gets.
 */
#include "Faces/Boards/Kit/WidgetHeader.h"

#include "Faces/Boards/Kit/WidgetText.h"
#include "Faces/Kit/Symbols.h"

#include <QPainter>

namespace WidgetHeader {

qreal fontSize(const WidgetLayout &layout)
{
    return 0.078 * layout.unit;
}

qreal height(const WidgetLayout &layout)
{
    return 1.25 * fontSize(layout);
}

QRectF draw(QPainter &painter,
            const QRectF &area,
            const WidgetLayout &layout,
            const QString &symbol,
            const QString &title,
            const Theme &theme,
            const std::optional<QColor> &tint,
            const QString &trailing,
            const std::optional<QColor> &trailingColour)
{
    const qreal s = fontSize(layout);
    // At unit 100 the font size is 7.8 and the row 9.75 high, whatever the height of the area.
    const QRectF row(area.left(), area.top(), std::max<qreal>(0, area.width()), height(layout));
    // The row is returned even when nothing is drawn, so the caller can still place content below
    // it.
    if (s <= 0 || row.width() <= 0)
        return row;
    const QFont font = WidgetText::rounded(s, QFont::DemiBold);
    const qreal icon = 0.95 * s;
    const qreal spacing = 0.45 * s;

    Symbols::draw(painter,
                  QRectF(row.left(), row.center().y() - icon / 2, icon, icon),
                  symbol,
                  tint.value_or(theme.accent.toColor()));

    const qreal titleLeft = row.left() + icon + spacing;
    qreal titleRight = row.right();
    if (!trailing.isEmpty()) {
        // The trailing text keeps its width, up to half the row; the title
        // gives way first.
        const qreal gap = 0.05 * layout.unit;
        // What is left after the icon and the gap. At unit 100 and a row 100 wide the title starts
        // at 10.92, leaving 84.08, so the trailing text gets at most 42.04.
        const qreal room = std::max<qreal>(0, row.right() - titleLeft - gap);
        // The extra 2 is slack on the measured width, so the text is not squeezed into an exact
        // fit.
        const qreal trailingWidth = std::min(WidgetText::width(font, trailing) + 2, 0.5 * room);
        const QRectF trailingRect(row.right() - trailingWidth,
                                  row.top(),
                                  trailingWidth,
                                  row.height());
        WidgetText::line(painter,
                         trailingRect,
                         trailing,
                         font,
                         trailingColour.value_or(theme.primary.toColor()),
                         Qt::AlignRight | Qt::AlignVCenter);
        titleRight = trailingRect.left() - gap;
    }
    WidgetText::line(painter,
                     QRectF(titleLeft,
                            row.top(),
                            std::max<qreal>(0, titleRight - titleLeft),
                            row.height()),
                     title,
                     font,
                     theme.primary.toColor());
    return row;
}

} // namespace WidgetHeader
