#pragma once

#include "Core/Look/Theme.h"
#include "Faces/Boards/Kit/WidgetLayout.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// The top line of a widget: a symbol in the tint (the accent when none), the
// title, and an optional trailing text at the right end in the same font.
namespace WidgetHeader {

// The header's font size, 0.078 units.
qreal fontSize(const WidgetLayout &layout);
// Its height, 1.25 × the font size.
qreal height(const WidgetLayout &layout);

// Draws the header along the top of `area` (its width, the header's own
// height) and returns the rect it took.
QRectF draw(QPainter &painter,
            const QRectF &area,
            const WidgetLayout &layout,
            const QString &symbol,
            const QString &title,
            const Theme &theme,
            const std::optional<QColor> &tint = std::nullopt,
            const QString &trailing = QString(),
            const std::optional<QColor> &trailingColour = std::nullopt);

} // namespace WidgetHeader
