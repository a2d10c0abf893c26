#pragma once

#include "Core/Look/RGB.h"
#include "Core/Sky/Sky.h"

#include <QImage>
#include <QSizeF>

class QPainter;
class QPointF;
struct Theme;

// The sky badge beside a city's time: a capsule in the sky's two colours
// with its symbol on it, greyed and tinted at night like other pictures.
struct SkyPill
{
    Sky sky = Sky::Day;
    qreal size = 0; // the badge's height

    QSizeF extent() const { return {2.4 * size, size}; }

    // The symbol's system name, for the record; it is drawn by our own code
    // because it keeps its own colours.
    static const char *symbol(Sky sky);
    static RGB topColor(Sky sky);
    static RGB bottomColor(Sky sky);

    void paint(QPainter &painter, const QPointF &topLeft, const Theme &theme) const;
    // The badge at a pixel ratio, made once per look and kept.
    QImage image(const Theme &theme, qreal pixelRatio) const;

    friend bool operator==(const SkyPill &, const SkyPill &) = default;
};
