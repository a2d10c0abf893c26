#pragma once

#include "Core/Look/Theme.h"
#include "Faces/Boards/Kit/WidgetLayout.h"

#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// A caption over a value: the caption small and secondary, the value in
// semibold digits of even width.
namespace WidgetStat {

// The value's size when none is given, 0.125 units.
qreal defaultValueSize(const WidgetLayout &layout);
// The height of the pair for a value size (the default when none).
qreal height(const WidgetLayout &layout, std::optional<qreal> size = std::nullopt);
// Draws the pair at the top-left of `area` and returns the rect it took.
QRectF draw(QPainter &painter,
            const QRectF &area,
            const WidgetLayout &layout,
            const QString &title,
            const QString &value,
            const Theme &theme,
            std::optional<qreal> size = std::nullopt);

} // namespace WidgetStat
