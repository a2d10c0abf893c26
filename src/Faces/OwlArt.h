#pragma once

#include "Core/MascotMood.h"

#include <QColor>
#include <QPainterPath>

class QPainter;

// The owl, drawn by our own code in each mood, in a box of 100 × 100 units
// with its feet on the bottom edge.
class OwlArt final
{
public:
    static constexpr qreal Units = 100;
    // The light rim drawn around the owl, so it reads on any backdrop.
    static constexpr qreal OutlineUnits = 1.4;

    static QColor outlineColor() { return QColor::fromRgbF(1.0f, 0.953f, 0.839f); }
    static QColor featherColor() { return QColor(0x7a, 0x52, 0x36); }
    static QColor wingColor() { return QColor(0x5c, 0x3b, 0x26); }
    static QColor faceColor() { return QColor(0xd9, 0xb0, 0x82); }

    // The owl's outer shape, outline included.
    static QPainterPath outlined(MascotMood mood);
    static void paint(QPainter &painter, MascotMood mood);

private:
    static QPainterPath silhouette(MascotMood mood);
    static void drawWings(QPainter &painter, MascotMood mood);
    static void drawBody(QPainter &painter);
    static void drawEyes(QPainter &painter, MascotMood mood);
    static void drawLaptop(QPainter &painter);
};
