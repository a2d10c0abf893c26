#pragma once

#include "Core/Look/Theme.h"
#include "Faces/Backdrops/Backdrop.h"
#include "Faces/Backdrops/BackdropChanges.h"
#include "Faces/Backdrops/BackdropClock.h"
#include "Faces/Backdrops/RainDrops.h"
#include "Faces/Kit/PainterItem.h"
#include "Faces/Kit/Upscale.h"

#include <QImage>
#include <QSize>

#include <chrono>
#include <functional>
#include <optional>

// One of the five animated backdrops. Each layer renders a small image at
// its scale, no more often than its interval, and is scaled up to cover the
// view; while paused the last frames stay.
class AmbientBackdrop final : public PainterItem
{
public:
    // Monotonic seconds; the default counts from the first call.
    using MediaTime = std::function<double()>;

    explicit AmbientBackdrop(Backdrop kind, MediaTime mediaTime = {});

    Backdrop kind() const { return m_kind; }
    const QList<BackdropLayer> &layers() const { return m_layers; }

    // Returns false when nothing changed.
    bool setPlaying(bool playing);
    bool isPlaying() const { return m_clock.started.has_value(); }
    double shaderTime() const { return m_clock.time(m_mediaTime()); }
    const BackdropClock &clock() const { return m_clock; }

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    // Renders the frame that is due and says which part of the bounds it
    // changes since the last one reported or painted whole, in the
    // bounds' points; nothing to compare with gives std::nullopt. A host
    // that asks paints at least that part before asking again.
    std::optional<QRegion> frameRegion(const QRectF &bounds,
                                       qreal pixelsPerPoint,
                                       const Environment &env) const;
    // The shortest layer interval: how often a host needs to repaint.
    std::chrono::milliseconds frameInterval() const;

    // How many times a layer was rendered, for tests and benchmarks.
    int renders(int layer) const { return m_caches.value(layer).renders; }

private:
    struct LayerCache
    {
        QImage image;
        QSize viewPixels;
        Theme theme;
        double time = 0;
        int renders = 0;
    };

    // A frame ready to scale up: the image, how much of it maps onto the
    // view, the view in device pixels, and whether it is new.
    struct Frame
    {
        const QImage *shown = nullptr;
        QSizeF extent;
        QSize viewPixels;
        bool rendered = false;
    };
    Frame prepare(const QRectF &bounds, qreal pixelsPerPoint, const Environment &env) const;
    // Renders the layer when it is due or its size or palette changed; true
    // when it did.
    bool updateLayer(const QRectF &bounds,
                     qreal pixelsPerPoint,
                     const Environment &env,
                     int index,
                     double time) const;
    void render(const QRectF &bounds,
                qreal pixelsPerPoint,
                const Theme &theme,
                int index,
                double time) const;
    QRectF layerSource(const QRectF &bounds, qreal pixelsPerPoint, int index) const;
    void compose(const QRectF &bounds, qreal pixelsPerPoint, QSizeF reduced) const;
    // The sheet with the drops laid straight over it.
    void composeRain() const;
    // Scales an opaque frame straight into the painter's own image; false
    // when the painter draws on anything else.
    bool scaleIntoDevice(QPainter &painter,
                         const QRectF &bounds,
                         const QImage &shown,
                         QSizeF extent,
                         QSize viewPixels) const;

    Backdrop m_kind;
    QList<BackdropLayer> m_layers;
    MediaTime m_mediaTime;
    BackdropClock m_clock;
    // Rendered lazily while painting: the view size is known only then.
    mutable QList<LayerCache> m_caches;
    // Kept between frames so a frame allocates nothing.
    mutable QImage m_composite;
    mutable QList<QImage> m_composedLayers;
    mutable Upscale m_composeUpscale;
    mutable QImage m_scaled;
    mutable bool m_scaledStale = false;
    mutable Upscale m_upscale;
    mutable BackdropChanges m_changes;
    mutable int m_wholeFrames = 0;
    // The layer of rain drops, or -1; the sheet is the first layer.
    int m_dropLayer = -1;
    mutable RainDrops m_drops;
};
