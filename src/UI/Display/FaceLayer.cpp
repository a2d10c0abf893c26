/*
 * Keeps the faces in a transparent image between frames, redraws just its stale part and blends it
 * over a backdrop. Bringing the image up to date also records which tiles hold ink, and
 * compositing relies on that record, so it has to come first.
 */
#include "UI/Display/FaceLayer.h"

#include "Faces/Kit/DirectPixels.h"
#include "Faces/Kit/Regions.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>

// Tiles of the layer looked at for ink, in pixels.
constexpr int InkSide = 32;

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
    // Source mode overwrites, so the transparent fill really erases; blended over, it would leave
    // the old pixels.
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
    // Ink outside the changed rectangle is kept. Inside, it is searched afresh, since a redraw may
    // have removed some.
    QRegion ink = m_drawn ? m_ink - changed : QRegion();
    ink += Regions::inkTiles(m_image, redrawn, InkSide, ratio);
    m_ink = ink;
    m_drawn = true;
    m_stale = QRegion();
    return m_image;
}

// On false nothing has been drawn, not even the backdrop, and the caller must paint another way.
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
