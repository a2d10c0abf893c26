/*
 * Stacks a title line on a value line and reports the space they take. height and draw build their
 * fonts through the same two helpers, so a caller can reserve room with height and get a rect of
 * that height back from draw.
 */
#include "Faces/Boards/Kit/WidgetStat.h"

#include "Faces/Boards/Kit/WidgetText.h"

namespace WidgetStat {

static QFont titleFont(const WidgetLayout &layout)
{
    return WidgetText::rounded(0.066 * layout.unit, QFont::Medium);
}

static QFont valueFont(const WidgetLayout &layout, std::optional<qreal> size)
{
    // A given size is used as it is, not multiplied by the unit; only the default scales with the
    // layout.
    return WidgetText::rounded(size.value_or(defaultValueSize(layout)), QFont::DemiBold);
}

qreal defaultValueSize(const WidgetLayout &layout)
{
    // A unit of 200 gives a value size of 25.
    return 0.1 * layout.unit * 1.25;
}

qreal height(const WidgetLayout &layout, std::optional<qreal> size)
{
    return WidgetText::lineHeight(titleFont(layout))
           + WidgetText::lineHeight(valueFont(layout, size));
}

QRectF draw(QPainter &painter,
            const QRectF &area,
            const WidgetLayout &layout,
            const QString &title,
            const QString &value,
            const Theme &theme,
            std::optional<qreal> size)
{
    const QFont top = titleFont(layout);
    const QFont bottom = valueFont(layout, size);
    const qreal titleHeight = WidgetText::lineHeight(top);
    const qreal valueHeight = WidgetText::lineHeight(bottom);
    // A negative width becomes 0: WidgetText::line then draws nothing, but the returned rect keeps
    // its full height.
    const qreal width = std::max<qreal>(0, area.width());
    WidgetText::line(painter,
                     QRectF(area.left(), area.top(), width, titleHeight),
                     title,
                     top,
                     theme.secondary.toColor());
    WidgetText::line(painter,
                     QRectF(area.left(), area.top() + titleHeight, width, valueHeight),
                     value,
                     bottom,
                     theme.primary.toColor(),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     0.5,
                     WidgetText::Digits::Fixed);
    return QRectF(area.left(), area.top(), width, titleHeight + valueHeight);
}

} // namespace WidgetStat
