#include "Faces/Backdrops/FileBackdrop.h"

#include "Core/Look/NightDimmed.h"
#include "Faces/Backdrops/BackdropMediaLoad.h"
#include "Faces/Backdrops/BackdropMotion.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/OpaqueBlur.h"
#include "Platform/HeapMemory.h"

#include <QPaintDevice>
#include <QPainter>

FileBackdrop::FileBackdrop(const Request &request,
                           BackdropPower &power,
                           QObject *parent,
                           VideoSource video)
    : QObject(parent)
    , m_request(request)
    , m_power(power)
    , m_videoSource(std::move(video))
{}

FileBackdrop::~FileBackdrop()
{
    if (!m_video)
        return;
    // The pipeline and the frames leave tens of megabytes free in the heap,
    // which keeps them for good unless asked: release them all, then hand
    // the memory back.
    m_video.reset();
    m_cache = {};
    m_preparation = {};
    m_upscale = {};
    HeapMemory::returnFreed();
}

void FileBackdrop::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    if (m_motion)
        m_motion->setVisible(visible);
    // A change of visibility cancels a load in flight; showing again starts
    // a fresh one when nothing is open yet.
    if (m_load) {
        m_load->cancel();
        m_load->deleteLater();
        m_load = nullptr;
    }
    if (visible && !m_media)
        load();
}

void FileBackdrop::setReduceMotion(bool reduceMotion)
{
    if (m_reduceMotion == reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    if (m_motion)
        m_motion->setReduceMotion(reduceMotion);
}

void FileBackdrop::setBlur(double points)
{
    if (m_blur == points)
        return;
    m_blur = points;
    emit changed();
}

void FileBackdrop::setDim(double opacity)
{
    if (m_dim == opacity)
        return;
    m_dim = opacity;
    emit changed();
}

bool FileBackdrop::isVideoPlaying() const
{
    return m_video && m_video->isPlaying();
}

double FileBackdrop::dimOpacity(double dim, bool night)
{
    return night ? std::max(NightDim, dim) : dim;
}

void FileBackdrop::load()
{
    m_load = new BackdropMediaLoad(m_request.kind,
                                   m_request.url,
                                   m_request.maxPixels,
                                   this,
                                   m_videoSource);
    connect(m_load, &BackdropMediaLoad::finished, this, &FileBackdrop::loaded);
    m_load->start();
}

void FileBackdrop::loaded()
{
    m_media = m_load->result();
    m_load->deleteLater();
    m_load = nullptr;
    if (!m_media)
        return;
    if (m_media->kind == BackdropMedia::Kind::Video)
        startVideo();
    emit changed();
}

void FileBackdrop::startVideo()
{
    // The load found the module, so it is there.
    VideoPorts *video = m_videoSource ? m_videoSource() : nullptr;
    m_video = video ? video->loop(m_media->url, [this] { emit changed(); }) : nullptr;
    if (!m_video)
        return;
    m_motion = new BackdropMotion(m_power, this);
    m_motion->setVisible(m_visible);
    m_motion->setReduceMotion(m_reduceMotion);
    connect(m_motion, &BackdropMotion::playingChanged, this, [this](bool playing) {
        m_video->setPlaying(playing);
    });
    m_video->setPlaying(m_motion->isPlaying());
}

QImage FileBackdrop::prepared(const QImage &source,
                              QSize viewPixels,
                              double blurPixels,
                              double reduction,
                              double dim,
                              const Theme &theme)
{
    Preparation kept;
    return prepared(source, viewPixels, blurPixels, reduction, dim, theme, kept);
}

const QImage &FileBackdrop::prepared(const QImage &source,
                                     QSize viewPixels,
                                     double blurPixels,
                                     double reduction,
                                     double dim,
                                     const Theme &theme,
                                     Preparation &kept)
{
    if (source.isNull() || viewPixels.isEmpty()) {
        kept.result = QImage();
        return kept.result;
    }
    const QSize target = (QSizeF(viewPixels) * reduction).toSize().expandedTo(QSize(1, 1));
    // Fill: the part of the source with the target's shape, centred. Sampling
    // straight into the small image costs only its own pixels.
    const QSizeF crop = QSizeF(target).scaled(QSizeF(source.size()), Qt::KeepAspectRatio);
    const QRectF middle(QPointF((source.width() - crop.width()) / 2,
                                (source.height() - crop.height()) / 2),
                        crop);
    if (kept.filled.size() != target || kept.filled.format() != QImage::Format_RGB32)
        kept.filled = QImage(target, QImage::Format_RGB32);
    {
        QPainter painter(&kept.filled);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(), QSizeF(target)), source, middle);
    }
    OpaqueBlur::apply(kept.filled, blurPixels * reduction, kept.blur, kept.result);
    // Without a blur the result is the filled image itself; the next frame
    // must not paint into what this one returned.
    if (kept.result.constBits() == kept.filled.constBits())
        kept.filled = QImage();
    if (theme.isNight)
        kept.result = nightDimmed(kept.result, theme);
    // The dimming layer is one flat colour, so it can go on before scaling up.
    QPainter painter(&kept.result);
    painter.setOpacity(dimOpacity(dim, theme.isNight));
    painter.fillRect(kept.result.rect(), theme.background.toColor());
    return kept.result;
}

void FileBackdrop::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    // Until a file is open nothing shows, not even the dimming layer.
    if (!m_media || bounds.isEmpty())
        return;
    const QImage &source = m_media->kind == BackdropMedia::Kind::Photo
                               ? m_media->image
                               : (m_video ? m_video->frame() : m_media->image);
    if (source.isNull())
        return;
    const qreal pixelsPerPoint = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize viewPixels(qCeil(bounds.width() * pixelsPerPoint),
                           qCeil(bounds.height() * pixelsPerPoint));
    const double blurPixels = std::max(0.0, m_blur) * pixelsPerPoint;
    const quint64 frame = m_video ? m_video->frameSerial() : 0;
    if (m_cache.image.isNull() || m_cache.viewPixels != viewPixels || m_cache.blur != blurPixels
        || m_cache.dim != m_dim || m_cache.theme != env.theme || m_cache.frame != frame) {
        const bool video = m_media->kind == BackdropMedia::Kind::Video;
        const double reduction = blurPixels >= ReduceFromBlurPixels ? 0.25 : (video ? 0.5 : 1.0);
        if (m_video)
            m_video->setMaxFrameSize((QSizeF(viewPixels) * reduction * 2).toSize());
        // Scaled up once into the kept image, so repaints for the faces in
        // front only copy it.
        const QImage &small
            = prepared(source, viewPixels, blurPixels, reduction, m_dim, env.theme, m_preparation);
        if (small.size() == viewPixels) {
            // A copy of its own: the kept result is painted into next frame.
            m_cache.image = small.copy();
        } else {
            if (m_cache.image.size() != viewPixels || m_cache.image.format() != QImage::Format_RGB32)
                m_cache.image = QImage(viewPixels, QImage::Format_RGB32);
            m_upscale.scale(small, m_cache.image);
        }
        m_cache.viewPixels = viewPixels;
        m_cache.blur = blurPixels;
        m_cache.dim = m_dim;
        m_cache.theme = env.theme;
        m_cache.frame = frame;
    }

    painter
        .drawImage(bounds,
                   m_cache.image,
                   QRectF(0, 0, bounds.width() * pixelsPerPoint, bounds.height() * pixelsPerPoint));
}
