#pragma once

#include <QDateTime>
#include <QRectF>
#include <QString>
#include <QTimeZone>

class QPainter;
struct Theme;

// The small analog dial of the board widgets: ticks, the numerals 12, 3, 6
// and 9, an optional short text below the centre and three hands. No disc
// or rim: the card behind it is its face.
struct WidgetDial
{
    QDateTime date;
    QTimeZone zone;
    QString complication;

    // The square the dial takes in a rect: as large as fits, centred.
    static QRectF square(const QRectF &rect);
    void paint(QPainter &painter, const QRectF &rect, const Theme &theme) const;
};
