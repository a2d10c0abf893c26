#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QRectF;

// The fonts and the one-line text drawing every widget view uses. Widget
// texts stay on one line and shrink to fit, to half their size unless told
// otherwise, then end in an ellipsis.
namespace WidgetText {

enum class Digits { Proportional, Fixed };

// The rounded face at a pixel size (never below 1).
QFont rounded(qreal size, QFont::Weight weight);
// The plain system face at a pixel size.
QFont plain(qreal size, QFont::Weight weight);
// The height of one line of the font.
qreal lineHeight(const QFont &font);
// The width of the text on one line in the font.
qreal width(const QFont &font, const QString &text);

// The width line needs on the painter's device to draw the text whole at
// the font's size.
qreal wholeWidth(const QPainter &painter,
                 const QFont &font,
                 const QString &text,
                 Digits digits = Digits::Proportional);

// Draws one line into the rect, shrunk down to minimumScale of the font's
// size and elided after that; returns the font used.
QFont line(QPainter &painter,
           const QRectF &rect,
           const QString &text,
           const QFont &font,
           const QColor &colour,
           Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter,
           qreal minimumScale = 0.5,
           Digits digits = Digits::Proportional);

} // namespace WidgetText
