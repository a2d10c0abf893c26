/*
 * Keeps a dial's still drawing in one image and copies it on each paint, rendering it again only
 * when the key built from the call's arguments differs from the last one.
 */
#include "Faces/Clocks/DialLayer.h"

#include <QPainter>

#include <cmath>

void DialLayer::draw(QPainter &painter,
                     const QRectF &rect,
                     qreal bleed,
                     const QList<QRgb> &colours,
                     qreal extra,
                     const Render &render) const
{
    if (rect.isEmpty())
        return;
    // A scaled preview would resample the image: it draws the strokes.
    if (painter.transform().type() > QTransform::TxTranslate) {
        painter.save();
        painter.translate(rect.topLeft());
        painter.setRenderHint(QPainter::Antialiasing);
        render(painter, rect.size());
        painter.restore();
        return;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSizeF full = rect.size() + QSizeF(2 * bleed, 2 * bleed);
    // The callback itself can't be compared, so whatever it draws with must show up in the colours
    // or the extra value, or an old image stays on screen. Sizes round up to whole device pixels:
    // 100.25 units at ratio 2 take 201.
    const Key key{QSize(qMax(1, int(std::ceil(full.width() * ratio))),
                        qMax(1, int(std::ceil(full.height() * ratio)))),
                  ratio,
                  bleed,
                  colours,
                  extra};
    if (!(key == m_key) || m_image.isNull()) {
        m_image = QImage(key.pixels, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(ratio);
        m_image.fill(Qt::transparent);
        QPainter layer(&m_image);
        layer.setRenderHint(QPainter::Antialiasing);
        layer.setRenderHint(QPainter::TextAntialiasing);
        layer.translate(bleed, bleed);
        render(layer, rect.size());
        layer.end();
        m_key = key;
    }
    // The image starts one bleed up and left of the rect, which undoes the translation made while
    // rendering.
    painter.drawImage(rect.topLeft() - QPointF(bleed, bleed), m_image);
}
