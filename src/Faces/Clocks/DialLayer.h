#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QRgb>

#include <functional>

class QPainter;

// The still part of a dial (plate, ticks, numerals) kept as an image, so a
// redraw of the hands copies it instead of drawing sixty strokes again. It
// is rendered again when the size, the pixel ratio or the colours change.
class DialLayer final
{
public:
    // Paints the layer in a rect of the given size with (0, 0) at its
    // top-left; the layer may reach `bleed` beyond the rect on every side.
    using Render = std::function<void(QPainter &painter, const QSizeF &size)>;

    void draw(QPainter &painter,
              const QRectF &rect,
              qreal bleed,
              const QList<QRgb> &colours,
              qreal extra,
              const Render &render) const;

private:
    struct Key
    {
        QSize pixels;
        qreal pixelRatio = 0;
        qreal bleed = 0;
        QList<QRgb> colours;
        qreal extra = 0;

        friend bool operator==(const Key &, const Key &) = default;
    };

    mutable Key m_key;
    mutable QImage m_image;
};
