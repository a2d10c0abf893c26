#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>

// One falling piece of the celebration: where it is at a time on a canvas,
// how it is turned and how visible it is.
struct ConfettiPiece
{
    static constexpr int Count = 28;
    static constexpr int PaletteSize = 4;
    // Sizes as fractions of the owl's side.
    static constexpr double WidthFraction = 0.044;
    static constexpr double HeightFraction = 0.022;
    static constexpr double CornerFraction = 0.004;

    QPointF centre;
    double rotationRadians = 0;
    double opacity = 1;
    int paletteIndex = 0;

    static QList<ConfettiPiece> at(double seconds, const QSizeF &canvas);

    friend bool operator==(const ConfettiPiece &, const ConfettiPiece &) = default;
};
