#pragma once

#include <Qt>

class QFont;
class QFontMetricsF;
class QPainter;
class QRectF;
class QString;

// One line of text whose digits each sit in a cell as wide as the widest
// digit of their script, so a clock's figures never shift as they change.
// Qt 6.4 cannot switch on a font's tabular figures, hence the cells.
class FixedDigits final
{
public:
    // `metrics` are the font's on the device drawn to.
    static qreal width(const QFont &font, const QFontMetricsF &metrics, const QString &text);
    // Draws in the painter's font, aligned in the rect and never clipped by
    // it; returns the rect the line occupies.
    static QRectF draw(QPainter &painter,
                       const QRectF &rect,
                       Qt::Alignment alignment,
                       const QString &text);
};
