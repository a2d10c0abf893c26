#include "Faces/Lyrics/LyricFrame.h"

#include "Faces/Kit/SoftBlur.h"
#include "Faces/Kit/Symbols.h"
#include "Faces/Kit/Upscale.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <climits>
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

QList<QRect> drawnBands(const QImage &layer, int rows)
{
    QList<QRect> bands;
    if (rows < 1)
        return bands;
    for (int top = 0; top < layer.height(); top += rows) {
        const int bottom = std::min(top + rows, layer.height()) - 1;
        int left = layer.width();
        int right = -1;
        for (int y = top; y <= bottom; ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
            // Only what lies outside the columns found so far needs looking at.
            for (int x = 0; x < left; ++x) {
                if (qAlpha(row[x]) != 0) {
                    left = x;
                    break;
                }
            }
            for (int x = layer.width() - 1; x > right && x >= left; --x) {
                if (qAlpha(row[x]) != 0) {
                    right = x;
                    break;
                }
            }
        }
        bands.append(right < left ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom)));
    }
    return bands;
}

void layOverScaled(
    QPainter &painter, const QImage &layer, int factor, QImage &scratch, Upscale &upscale)
{
    if (layer.isNull() || factor < 1)
        return;
    const QTransform &transform = painter.transform();
    const bool aligned = transform.type() <= QTransform::TxTranslate
                         && transform.dx() == std::floor(transform.dx())
                         && transform.dy() == std::floor(transform.dy());
    if (!aligned) {
        // Scaled or off the pixel grid: Qt scales the drawn part on the way.
        const QRect drawn = drawnBounds(layer).adjusted(-1, -1, 1, 1) & layer.rect();
        if (!drawn.isEmpty())
            painter.drawImage(QRectF(QPointF(drawn.topLeft()) * factor,
                                     QSizeF(drawn.size()) * factor),
                              layer,
                              drawn);
        return;
    }
    // Scaled in bands of rows, each only as wide as what was drawn in it or
    // its neighbours, into the scratch layer, then laid over unscaled: a glow
    // in the middle and a card in a corner leave most of the screen out.
    constexpr int Band = 8;
    const QSize full = layer.size() * factor;
    if (scratch.size() != full || scratch.format() != QImage::Format_ARGB32_Premultiplied)
        scratch = QImage(full, QImage::Format_ARGB32_Premultiplied);
    const QList<QRect> bands = drawnBands(layer, Band);
    for (qsizetype i = 0; i < bands.size(); ++i) {
        // Scaling spreads a pixel over a pixel and a half around it, so a
        // band takes in what its neighbours drew.
        int left = INT_MAX;
        int right = INT_MIN;
        for (qsizetype j = std::max<qsizetype>(0, i - 1); j <= std::min(i + 1, bands.size() - 1);
             ++j) {
            if (bands.at(j).isEmpty())
                continue;
            left = std::min(left, bands.at(j).left() - 1);
            right = std::max(right, bands.at(j).right() + 1);
        }
        if (right < left)
            continue;
        const int top = int(i) * Band;
        const QRect area = QRect(QPoint(left * factor, top * factor),
                                 QPoint((right + 1) * factor - 1, (top + Band) * factor - 1))
                           & scratch.rect();
        if (area.isEmpty())
            continue;
        upscale.scale(layer, QSizeF(layer.size()), full, scratch, QPoint(), area);
        painter.drawImage(area.topLeft(), scratch, area);
    }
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
