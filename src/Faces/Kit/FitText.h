#pragma once

#include "Faces/Kit/FixedDigits.h"

#include <QFont>
#include <QList>
#include <QString>

class QPaintDevice;
class QPainter;
class QRectF;
class QSizeF;

// One line of text shrunk to its rect, down to a minimum share of its size;
// what is still too wide is cut with an ellipsis, so nothing spills. The
// line's height always fits its rect, whatever the minimum.
class FitText final
{
public:
    enum class Digits { Proportional, Fixed };

    // The font, never grown, at the largest size that fits the text into
    // the size on one line, but not below minimumScale × its size for the
    // width alone.
    static QFont fitted(const QFont &font,
                        const QString &text,
                        const QSizeF &size,
                        qreal minimumScale,
                        Digits digits = Digits::Proportional,
                        const QPaintDevice *device = nullptr);

    // The text as drawn in that font: whole when it fits, else cut short.
    static QString elided(const QFont &font,
                          const QString &text,
                          qreal width,
                          Digits digits = Digits::Proportional,
                          const QPaintDevice *device = nullptr);

    // Fits the painter's font, draws without clipping, leaves the painter's
    // font as it was and returns the font used; with fixed digits, each
    // piece where it was drawn when asked.
    static QFont draw(QPainter &painter,
                      const QRectF &rect,
                      Qt::Alignment alignment,
                      const QString &text,
                      qreal minimumScale,
                      Digits digits = Digits::Proportional,
                      QList<FixedDigits::Piece> *drawn = nullptr);
    // The width draw needs to show the text whole at the font's own size on
    // the device, measured as draw measures it.
    static qreal wholeWidth(const QFont &font,
                            const QString &text,
                            Digits digits = Digits::Proportional,
                            const QPaintDevice *device = nullptr);
};
