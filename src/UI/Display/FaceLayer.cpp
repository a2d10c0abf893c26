#include "UI/Display/FaceLayer.h"

#include "Faces/Kit/DirectPixels.h"
#include "Faces/Kit/Regions.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>

// The tiles of `pixels` in which `image` has a pixel that is not clear, in
// the view's points.
static QRegion inkTiles(const QImage &image, const QRect &pixels, qreal ratio)
{
    constexpr int Side = 32;
    const QRect tiles(QPoint(pixels.left() / Side, pixels.top() / Side),
                      QPoint(pixels.right() / Side, pixels.bottom() / Side));
    Regions::Tiles marks(QRect(QPoint(), QSizeF(QSizeF(image.size()) / ratio).toSize()),
                         qCeil(Side / ratio));
    for (int ty = tiles.top(); ty <= tiles.bottom(); ++ty) {
        const int y0 = ty * Side;
        const int y1 = std::min(image.height(), y0 + Side);
        for (int tx = tiles.left(); tx <= tiles.right(); ++tx) {
            const int x0 = tx * Side;
            const int x1 = std::min(image.width(), x0 + Side);
            bool inked = false;
            for (int y = y0; y < y1 && !inked; ++y) {
                const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
                quint32 any = 0;
                for (int x = x0; x < x1; ++x)
                    any |= row[x];
                inked = any != 0;
            }
            if (inked) {
                marks.mark(QRectF(QPointF(x0, y0) / ratio, QSizeF(x1 - x0, y1 - y0) / ratio)
                               .toAlignedRect());
            }
        }
    }
    return marks.region();
}

const QImage &FaceLayer::bring(const QSize &size, qreal ratio, const Draw &faces)
{
    const QSize pixels(qCeil(size.width() * ratio), qCeil(size.height() * ratio));
    if (m_image.size() != pixels || m_image.devicePixelRatio() != ratio) {
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(ratio);
        m_drawn = false;
    }
    if (m_drawn && m_stale.isEmpty())
        return m_image;
    const QRect bounds(QPoint(), size);
    const QRect changed = m_drawn ? m_stale.boundingRect() : bounds;
    QPainter painter(&m_image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (m_drawn)
        painter.setClipRegion(m_stale);
    else
        painter.setClipRect(bounds);
    painter.fillRect(changed, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    faces(painter);
    painter.end();
    // Most of the layer is clear: only its inked tiles are laid.
    const QRect redrawn = QRectF(QPointF(changed.topLeft()) * ratio, QSizeF(changed.size()) * ratio)
                              .toAlignedRect()
                          & m_image.rect();
    QRegion ink = m_drawn ? m_ink - changed : QRegion();
    ink += inkTiles(m_image, redrawn, ratio);
    m_ink = ink;
    m_drawn = true;
    m_stale = QRegion();
    return m_image;
}

bool FaceLayer::composite(QPainter &painter, const QRegion &region, const Draw &backdrop) const
{
    painter.save();
    painter.setClipRegion(region);
    const std::optional<DirectPixels::Target> target
        = DirectPixels::target(painter, DirectPixels::Use::Blend);
    if (target) {
        backdrop(painter);
        DirectPixels::Target faces = *target;
        faces.allowed &= m_ink;
        DirectPixels::layOver(faces, m_image, target->transform.map(QPoint(0, 0)));
    }
    painter.restore();
    return target.has_value();
}
