#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// A small upper-case label: rounded, bold, letters spread by 0.08 × its size.
namespace WidgetCaps {

QFont font(qreal size);
// The text as shown, upper-cased in the current locale.
QString shown(const QString &text);
// Draws it on one line in the rect.
void draw(QPainter &painter,
          const QRectF &rect,
          const QString &text,
          qreal size,
          const QColor &colour,
          Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

} // namespace WidgetCaps
