#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>

#include <chrono>

class QPainter;
class QRectF;

// A soft glow of one colour along the edges of a frame: a band of
// 0.045 × the shorter side inside the edge, blurred. The blurred band is
// rendered once per size and colour at a reduced resolution and scaled up.
class EdgeHalo final
{
public:
    static constexpr std::chrono::milliseconds BreathHalf{2400};

    // Opacity of the glow: steady at 1 with reduce motion, else swinging
    // between 0.5 and 1 with an ease-in-out, one full breath every 4.8 s.
    static qreal breathOpacity(std::chrono::milliseconds sinceShown, bool reduceMotion);
    // The width of the band inside the edge.
    static qreal band(const QSizeF &size);

    void paint(QPainter &painter, const QRectF &frame, const QColor &color, qreal opacity) const;

private:
    // The glow at full size; only its edges hold any ink.
    const QImage &sprite(const QSizeF &size, qreal pixelRatio, const QColor &color) const;
    // How far in from the edge the glow reaches.
    static qreal reach(const QSizeF &size);

    mutable QImage m_sprite;
    mutable qreal m_spriteRatio = 0;
    mutable QSizeF m_spriteSize;
    mutable QColor m_spriteColor;
};
