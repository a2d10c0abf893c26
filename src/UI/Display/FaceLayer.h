#pragma once

#include <QImage>
#include <QRegion>

#include <functional>

class QPainter;

// The faces drawn once over a backdrop that moves by the frame: each frame
// lays them over what the backdrop changed instead of drawing them again.
class FaceLayer final
{
public:
    // Paints in the view's points.
    using Draw = std::function<void(QPainter &painter)>;

    // The layer of a view of `size` points brought up to date: drawn whole
    // the first time, after a resize or once invalidated, else redrawn
    // where the faces changed since.
    const QImage &bring(const QSize &size, qreal ratio, const Draw &faces);
    // What the faces changed since the layer was drawn.
    void markStale(const QRegion &changed) { m_stale += changed; }
    // The next bring draws the layer whole.
    void invalidate() { m_drawn = false; }
    void clear() { *this = FaceLayer(); }
    bool isNull() const { return m_image.isNull(); }
    // Where the layer has any pixel that is not clear, out to tiles.
    const QRegion &ink() const { return m_ink; }

    // Within `region`, `backdrop` written straight into the painter's
    // pixels and the layer laid over it; false, having drawn nothing, when
    // the painter's pixels cannot be reached.
    bool composite(QPainter &painter, const QRegion &region, const Draw &backdrop) const;

private:
    QImage m_image;
    QRegion m_stale;
    bool m_drawn = false;
    QRegion m_ink;
};
