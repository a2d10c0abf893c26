/*
 * Makes the widget fonts, measures text and draws single lines. Both font makers go through sized,
 * while the fitting of text to a rect is left to FitText, which wholeWidth and line call with the
 * same digit setting.
 */
#include "Faces/Boards/Kit/WidgetText.h"

#include "Faces/Kit/FitText.h"
#include "Faces/Kit/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace WidgetText {

static QFont sized(const QString &family, qreal size, QFont::Weight weight)
{
    // The families have to be registered before a QFont names them, or Qt would pick a substitute.
    Fonts::registerAll();
    QFont font(family);
    // The check for finite comes before qRound, which cannot turn NaN or infinity into an int. A
    // size of 0.3 rounds to 0 and is raised to 1, as Qt wants pixel sizes above 0.
    font.setPixelSize(std::isfinite(size) ? std::max(1, qRound(size)) : 1);
    font.setWeight(weight);
    return font;
}

QFont rounded(qreal size, QFont::Weight weight)
{
    return sized(Fonts::Rounded, size, weight);
}

QFont plain(qreal size, QFont::Weight weight)
{
    return sized(Fonts::Standard, size, weight);
}

qreal lineHeight(const QFont &font)
{
    return QFontMetricsF(font).height();
}

qreal width(const QFont &font, const QString &text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

qreal wholeWidth(const QPainter &painter, const QFont &font, const QString &text, Digits digits)
{
    return FitText::wholeWidth(font,
                               text,
                               digits == Digits::Fixed ? FitText::Digits::Fixed
                                                       : FitText::Digits::Proportional,
                               painter.device());
}

QFont line(QPainter &painter,
           const QRectF &rect,
           const QString &text,
           const QFont &font,
           const QColor &colour,
           Qt::Alignment alignment,
           qreal minimumScale,
           Digits digits)
{
    // With nothing to draw or no room, the font comes back unchanged and the painter is not
    // touched.
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return font;
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    const QFont used = FitText::draw(painter,
                                     rect,
                                     alignment,
                                     text,
                                     minimumScale,
                                     digits == Digits::Fixed ? FitText::Digits::Fixed
                                                             : FitText::Digits::Proportional);
    painter.restore();
    return used;
}

} // namespace WidgetText
