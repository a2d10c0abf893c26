#include "Faces/Lyrics/LyricFrame.h"

#include "Faces/Kit/SoftBlur.h"
#include "Faces/Kit/Symbols.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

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

QRect drawnBounds(const QImage &layer)
{
    int top = layer.height();
    int bottom = -1;
    int left = layer.width();
    int right = -1;
    for (int y = 0; y < layer.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
        int first = -1;
        for (int x = 0; x < layer.width(); ++x) {
            if (qAlpha(row[x]) != 0) {
                first = x;
                break;
            }
        }
        if (first < 0)
            continue;
        int last = layer.width() - 1;
        while (last > first && qAlpha(row[last]) == 0)
            --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (bottom < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void blurred(QPainter &painter, double radius, const std::function<void(QPainter &)> &draw)
{
    QPaintDevice *device = painter.device();
    if (!device)
        return;
    const qreal ratio = device->devicePixelRatioF();
    const QSize size = QSize(device->width(), device->height()) * ratio;
    // One layer kept between calls: the looks blur several times a frame.
    static thread_local QImage layer;
    if (layer.size() != size)
        layer = QImage(size, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter inner(&layer);
        inner.setRenderHint(QPainter::Antialiasing);
        inner.setTransform(painter.transform());
        inner.setOpacity(1);
        draw(inner);
    }
    // Only what was drawn, with room for the blur to spread, is blurred.
    const double pixels = radius * painter.transform().m11() * ratio;
    const int margin = int(std::ceil(3 * pixels)) + 2;
    const QRect drawn = drawnBounds(layer);
    if (drawn.isEmpty())
        return;
    const QRect area = drawn.adjusted(-margin, -margin, margin, margin) & layer.rect();
    QImage part = layer.copy(area);
    part.setDevicePixelRatio(ratio);
    SoftBlur::apply(part, pixels);
    painter.save();
    painter.resetTransform();
    painter.drawImage(QPointF(area.topLeft()) / ratio, part);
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
