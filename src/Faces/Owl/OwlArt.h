#pragma once

#include "Core/Owl/MascotMood.h"

#include <QColor>
#include <QImage>
#include <QPointF>

class QPainter;

// The owl, drawn by our own code in each mood, in a box of 100 × 100 units
// with its feet on the bottom edge.
class OwlArt final
{
public:
    static constexpr qreal Units = 100;
    // The still picture leaves room around the owl for its outline and shadow.
    static constexpr qreal PictureUnits = 108;
    static constexpr QPointF PictureOrigin{4, 2};

    static QColor featherColor() { return QColor(0x7a, 0x52, 0x36); }
    static QColor wingColor() { return QColor(0x5c, 0x3b, 0x26); }
    static QColor faceColor() { return QColor(0xd9, 0xb0, 0x82); }

    // The owl on a transparent square of that many pixels; null below one pixel.
    static QImage picture(MascotMood mood, int pixels);
    static void paint(QPainter &painter, MascotMood mood);

private:
    static void drawWings(QPainter &painter, MascotMood mood);
    static void drawBody(QPainter &painter);
    static void drawEyes(QPainter &painter, MascotMood mood);
    static void drawLaptop(QPainter &painter);
};
