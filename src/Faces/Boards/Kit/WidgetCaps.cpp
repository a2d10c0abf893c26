/*
 * Draws a text upper-cased in a bold, spaced font. Drawing uses the public text and font helpers,
 * so a caller measuring with both gets the same text and font that are painted.
 */
#include "Faces/Boards/Kit/WidgetCaps.h"

#include "Faces/Boards/Kit/WidgetText.h"

#include <QLocale>

namespace WidgetCaps {

QFont font(qreal size)
{
    QFont result = WidgetText::rounded(size, QFont::Bold);
    // Absolute spacing is a fixed distance, so it is derived from the size to grow with it.
    result.setLetterSpacing(QFont::AbsoluteSpacing, 0.08 * size);
    return result;
}

QString shown(const QString &text)
{
    return QLocale().toUpper(text);
}

void draw(QPainter &painter,
          const QRectF &rect,
          const QString &text,
          qreal size,
          const QColor &colour,
          Qt::Alignment alignment)
{
    WidgetText::line(painter, rect, shown(text), font(size), colour, alignment);
}

} // namespace WidgetCaps
