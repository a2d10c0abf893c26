#include "Faces/Lyrics/LyricFrame.h"

#include "Faces/Kit/SoftBlur.h"
#include "Faces/Kit/Symbols.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace LyricDrawing {

double clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

double smoothstep(double x)
{
    x = clamp01(x);
    return x * x * (3 - 2 * x);
}

double smootherstep(double x)
{
    x = clamp01(x);
    return x * x * x * (x * (6 * x - 15) + 10);
}

void fillWord(QPainter &painter, const QPainterPath &outline, QPointF centre, double size)
{
    painter.save();
    painter.translate(centre);
    painter.scale(size, size);
    painter.setPen(Qt::NoPen);
    painter.drawPath(outline);
    painter.restore();
}

void blurred(QPainter &painter, double radius, const std::function<void(QPainter &)> &draw)
{
    QPaintDevice *device = painter.device();
    if (!device)
        return;
    const qreal ratio = device->devicePixelRatioF();
    QImage layer(QSize(device->width(), device->height()) * ratio,
                 QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter inner(&layer);
        inner.setRenderHint(QPainter::Antialiasing);
        inner.setTransform(painter.transform());
        inner.setOpacity(1);
        draw(inner);
    }
    // The radius is in full-size points; the painter's scale maps it to pixels.
    SoftBlur::apply(layer, radius * painter.transform().m11() * ratio);
    painter.save();
    painter.resetTransform();
    painter.drawImage(QPointF(0, 0), layer);
    painter.restore();
}

void symbol(QPainter &painter, const QString &name, QPointF centre, double size, const QColor &colour)
{
    Symbols::draw(painter,
                  QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size),
                  name,
                  colour);
}

} // namespace LyricDrawing
