#include "Faces/Backdrops/AmbientBackdrop.h"

#include "Faces/Backdrops/AmbientShader.h"
#include "Faces/Kit/DirectPixels.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Regions.h"

#include <QElapsedTimer>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

// Frames painted whole after one that changed too much to paint in part.
constexpr int WholeFrames = 40;

static AmbientBackdrop::MediaTime steadyMediaTime()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return double(timer->nsecsElapsed()) / 1e9; };
}

AmbientBackdrop::AmbientBackdrop(Backdrop kind, MediaTime mediaTime)
    : m_kind(kind)
    , m_layers(Backdrops::layers(kind))
    , m_mediaTime(mediaTime ? std::move(mediaTime) : steadyMediaTime())
    , m_caches(m_layers.size())
    , m_composedLayers(m_layers.size())
{
    // Smooth layers scaled up eight times look the same with rows in pairs,
    // at half the cost; grain and drops would not.
    m_upscale.setRowPairs(std::all_of(m_layers.cbegin(),
                                      m_layers.cend(),
                                      [](const BackdropLayer &l) { return l.scale <= 0.125; }));
    if (m_layers.size() == 2 && m_layers.last().function == QLatin1String("rainDrops"))
        m_dropLayer = 1;
}

bool AmbientBackdrop::setPlaying(bool playing)
{
    if (playing == isPlaying())
        return false;
    m_clock.setPlaying(playing, m_mediaTime());
    return true;
}

Redraw AmbientBackdrop::nextRedraw(const Environment &) const
{
    return isPlaying() && !m_layers.isEmpty() ? Redraw::NextFrame : Redraw::Never;
}

std::chrono::milliseconds AmbientBackdrop::frameInterval() const
{
    double shortest = 0;
    for (const BackdropLayer &layer : m_layers)
        shortest = shortest == 0 ? layer.intervalSeconds
                                 : std::min(shortest, layer.intervalSeconds);
    return std::chrono::milliseconds(qRound64(shortest * 1000));
}

AmbientBackdrop::Frame AmbientBackdrop::prepare(const QRectF &bounds,
                                                qreal pixelsPerPoint,
                                                const Environment &env) const
{
    const double time = shaderTime();
    Frame frame;
    for (int i = 0; i < m_layers.size(); ++i)
        frame.rendered |= updateLayer(bounds, pixelsPerPoint, env, i, time);

    // Layers meet at the finest of their reduced scales, so the view gets
    // one scaled-up image however many layers there are.
    const double finest = m_dropLayer >= 0
                              ? m_layers.first().scale
                              : std::max_element(m_layers.cbegin(),
                                                 m_layers.cend(),
                                                 [](const BackdropLayer &a, const BackdropLayer &b) {
                                                     return a.scale < b.scale;
                                                 })
                                    ->scale;
    const QSizeF reduced(bounds.width() * pixelsPerPoint * finest,
                         bounds.height() * pixelsPerPoint * finest);
    frame.shown = &m_caches.first().image;
    if (m_layers.size() > 1) {
        if (frame.rendered || m_composite.isNull())
            compose(bounds, pixelsPerPoint, reduced);
        frame.shown = &m_composite;
    }

    // The whole kept image maps onto the reduced frame grown by the same
    // share as the view's last partial pixel.
    frame.viewPixels = QSize(qCeil(bounds.width() * pixelsPerPoint),
                             qCeil(bounds.height() * pixelsPerPoint));
    frame.extent = QSizeF(reduced.width() * frame.viewPixels.width()
                              / (bounds.width() * pixelsPerPoint),
                          reduced.height() * frame.viewPixels.height()
                              / (bounds.height() * pixelsPerPoint));
    return frame;
}

std::optional<QRegion> AmbientBackdrop::frameRegion(const QRectF &bounds,
                                                    qreal pixelsPerPoint,
                                                    const Environment &env) const
{
    if (bounds.isEmpty() || m_layers.isEmpty())
        return QRegion();
    const Frame frame = prepare(bounds, pixelsPerPoint, env);
    if (!frame.rendered && m_changes.knows())
        return QRegion();
    // A backdrop whose frames change too much (rain, grain) is not compared
    // at every frame: it is painted whole and looked at again now and then.
    if (m_wholeFrames > 0) {
        if (--m_wholeFrames == 0)
            m_changes.keep(*frame.shown, frame.extent, frame.viewPixels);
        else
            m_changes.forget();
        return std::nullopt;
    }
    const std::optional<QRegion> pixels = m_changes.compare(*frame.shown,
                                                            frame.extent,
                                                            frame.viewPixels,
                                                            m_upscale.rowPairs());
    if (!pixels) {
        if (m_changes.foundTooMuch())
            m_wholeFrames = WholeFrames;
        return std::nullopt;
    }
    if (pixelsPerPoint == 1.0 && bounds.topLeft() == bounds.topLeft().toPoint())
        return pixels->translated(bounds.topLeft().toPoint());
    QList<QRect> points;
    points.reserve(pixels->rectCount());
    for (const QRect &rect : *pixels) {
        points.append(QRectF(bounds.topLeft() + QPointF(rect.topLeft()) / pixelsPerPoint,
                             QSizeF(rect.size()) / pixelsPerPoint)
                          .toAlignedRect());
    }
    return Regions::united(points);
}

void AmbientBackdrop::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    if (bounds.isEmpty() || m_layers.isEmpty())
        return;
    const qreal pixelsPerPoint = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const Frame frame = prepare(bounds, pixelsPerPoint, env);
    if (frame.rendered) {
        // A frame rendered here is on screen only as far as this paint
        // reaches: what is kept to compare with must be what shows.
        const bool whole = !painter.hasClipping()
                           || (QRegion(bounds.toAlignedRect()) - painter.clipRegion()).isEmpty();
        if (whole)
            m_changes.keep(*frame.shown, frame.extent, frame.viewPixels);
        else
            m_changes.forget();
    }
    const QImage *shown = frame.shown;
    const QSize viewPixels = frame.viewPixels;
    if (shown->format() == QImage::Format_RGB32
        && scaleIntoDevice(painter, bounds, *shown, frame.extent, viewPixels))
        return;

    // Scaled up once per new frame: a host repainting faster than the
    // interval (a face animating in front) only copies it.
    if (frame.rendered || m_scaled.size() != viewPixels || m_scaledStale) {
        if (m_scaled.size() != viewPixels)
            m_scaled = QImage(viewPixels, QImage::Format_RGB32);
        m_upscale.scale(*shown, frame.extent, m_scaled);
        m_scaled.setDevicePixelRatio(pixelsPerPoint);
        m_scaledStale = false;
    }
    painter
        .drawImage(bounds,
                   m_scaled,
                   QRectF(0, 0, bounds.width() * pixelsPerPoint, bounds.height() * pixelsPerPoint));
}

bool AmbientBackdrop::scaleIntoDevice(QPainter &painter,
                                      const QRectF &bounds,
                                      const QImage &shown,
                                      QSizeF extent,
                                      QSize viewPixels) const
{
    if (!m_upscale.scaleInto(painter, bounds, viewPixels, shown, extent))
        return false;
    // The kept scaled copy no longer follows the frames.
    m_scaledStale = true;
    return true;
}

void AmbientBackdrop::compose(const QRectF &bounds, qreal pixelsPerPoint, QSizeF reduced) const
{
    // Every layer is brought to the finest one's size and laid over the
    // first, row by row: the drops of rain are mostly clear, and their
    // clear blocks are passed over.
    if (m_dropLayer >= 0) {
        composeRain();
        return;
    }
    const QSize size(qCeil(reduced.width()), qCeil(reduced.height()));
    const QImage::Format format = m_caches.first().image.format();
    if (m_composite.size() != size || m_composite.format() != format)
        m_composite = QImage(size, format);
    const int width = size.width();
    for (int i = 0; i < m_layers.size(); ++i) {
        const QImage *layer = &m_caches.at(i).image;
        if (layer->size() != size) {
            QImage &scaled = m_composedLayers[i];
            if (scaled.size() != size || scaled.format() != layer->format())
                scaled = QImage(size, layer->format());
            const QRectF source = layerSource(bounds, pixelsPerPoint, i);
            m_composeUpscale.scale(*layer,
                                   QSizeF(source.width() * size.width() / reduced.width(),
                                          source.height() * size.height() / reduced.height()),
                                   scaled);
            layer = &scaled;
        }
        for (int y = 0; y < size.height(); ++y) {
            auto *out = reinterpret_cast<std::uint32_t *>(m_composite.scanLine(y));
            const auto *in = reinterpret_cast<const std::uint32_t *>(layer->constScanLine(y));
            // Laid over nothing, the first is itself.
            if (i == 0)
                std::memcpy(out, in, size_t(width) * 4);
            else
                DirectPixels::blendOver(out, in, width);
        }
    }
}

void AmbientBackdrop::composeRain() const
{
    // A copy of the sheet, not shared with it: the sheet stays as rendered
    // until its next render.
    const QImage &sheet = m_caches.first().image;
    if (m_composite.size() != sheet.size() || m_composite.format() != sheet.format())
        m_composite = QImage(sheet.size(), sheet.format());
    for (int y = 0; y < sheet.height(); ++y)
        std::memcpy(m_composite.scanLine(y), sheet.constScanLine(y), size_t(sheet.width()) * 4);
    const Theme &theme = m_caches.at(m_dropLayer).theme;
    const QRgb tint = QColor::fromRgbF(float((theme.accent.r + theme.secondary.r) / 2),
                                       float((theme.accent.g + theme.secondary.g) / 2),
                                       float((theme.accent.b + theme.secondary.b) / 2))
                          .rgb();
    m_drops.layOver(m_composite, QPoint(), m_composite.rect(), tint);
}

QRectF AmbientBackdrop::layerSource(const QRectF &bounds, qreal pixelsPerPoint, int index) const
{
    // The reduced image was rounded up to whole pixels; only the part that
    // maps onto the view is drawn.
    const double scale = m_layers.at(index).scale;
    return QRectF(0,
                  0,
                  bounds.width() * pixelsPerPoint * scale,
                  bounds.height() * pixelsPerPoint * scale);
}

bool AmbientBackdrop::updateLayer(const QRectF &bounds,
                                  qreal pixelsPerPoint,
                                  const Environment &env,
                                  int index,
                                  double time) const
{
    const BackdropLayer &layer = m_layers.at(index);
    LayerCache &cache = m_caches[index];
    const QSize viewPixels(qCeil(bounds.width() * pixelsPerPoint),
                           qCeil(bounds.height() * pixelsPerPoint));

    // A small tolerance keeps a host timer that fires a hair early from
    // skipping a whole frame.
    const bool due = isPlaying()
                     && (time - cache.time >= layer.intervalSeconds * 0.9 || time < cache.time);
    if (cache.renders > 0 && cache.viewPixels == viewPixels && cache.theme == env.theme && !due)
        return false;

    const Theme &theme = env.theme;
    if (index == m_dropLayer) {
        // At the sheet's pixels, which they are laid over.
        m_drops.place(bounds.size(),
                      pixelsPerPoint * m_layers.first().scale,
                      time,
                      theme.isLight() ? 0.7f : 1.0f);
    } else {
        render(bounds, pixelsPerPoint, theme, index, time);
    }
    cache.viewPixels = viewPixels;
    cache.theme = theme;
    cache.time = time;
    ++cache.renders;
    return true;
}

void AmbientBackdrop::render(
    const QRectF &bounds, qreal pixelsPerPoint, const Theme &theme, int index, double time) const
{
    const BackdropLayer &layer = m_layers.at(index);
    const auto discs = Backdrops::bokehDiscs(float(time),
                                             float(std::max(bounds.width(), 1.0)
                                                   / std::max(bounds.height(), 1.0)));
    AmbientShader::Arguments arguments;
    arguments.size = bounds.size();
    arguments.time = float(time);
    arguments.accent = theme.accent;
    arguments.secondary = theme.secondary;
    arguments.intensity = theme.isLight() ? 0.7f : 1.0f;
    arguments.scale = float(layer.scale);
    if (m_kind == Backdrop::Bokeh)
        arguments.discs = discs;
    const QSize reduced(qCeil(pixelsPerPoint * bounds.width() * layer.scale),
                        qCeil(pixelsPerPoint * bounds.height() * layer.scale));
    AmbientShader::render(layer.function,
                          arguments,
                          theme.background,
                          reduced,
                          pixelsPerPoint,
                          m_caches[index].image);
}
