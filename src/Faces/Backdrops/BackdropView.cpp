/*
 * Keeps at most one ambient backdrop or one file backdrop in step with the settings, night, size
 * and visibility. Changes to what is shown go through rebuild(), which compares the wanted state
 * with the existing objects and replaces only those that no longer fit. Blur, dim, visibility and
 * reduced motion are passed on to the live objects instead. Painting and the frame queries then
 * read whichever object exists, and changed() tells the host to look again.
 */
#include "Faces/Backdrops/BackdropView.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Backdrops/AmbientBackdrop.h"
#include "Faces/Backdrops/BackdropMotion.h"
#include "Faces/Backdrops/BackdropReselection.h"
#include "Faces/Backdrops/FileBackdrop.h"
#include "Faces/Kit/Environment.h"

#include <QUrl>

#include <cmath>

BackdropView::BackdropView(Defaults &defaults,
                           BackdropPower &power,
                           BackdropReselection &reselection,
                           QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_power(power)
{
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == SettingKey::backdrop || key == SettingKey::backdropFile
            || key == SettingKey::backdropBlur || key == SettingKey::backdropDim) {
            readSettings();
        }
    });
    connect(&reselection, &BackdropReselection::fileReselected, this, &BackdropView::reselected);
    readSettings();
}

// Defined here, where AmbientBackdrop is a complete type, as the unique_ptr needs for deleting it.
BackdropView::~BackdropView() = default;

void BackdropView::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    if (m_motion)
        m_motion->setVisible(visible);
    if (m_file)
        m_file->setVisible(visible);
    emit changed();
}

void BackdropView::setReduceMotion(bool reduceMotion)
{
    if (m_reduceMotion == reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    if (m_motion)
        m_motion->setReduceMotion(reduceMotion);
    if (m_file)
        m_file->setReduceMotion(reduceMotion);
    emit changed();
}

void BackdropView::setNight(bool night)
{
    if (m_night == night)
        return;
    m_night = night;
    rebuild();
}

void BackdropView::setGeometry(const QSizeF &size, qreal pixelsPerPoint)
{
    if (m_size == size && m_pixelsPerPoint == pixelsPerPoint)
        return;
    m_size = size;
    m_pixelsPerPoint = pixelsPerPoint;
    // A new size need not reopen a file: a video's request ignores size, and a picture's depends
    // only on the longest side in pixels.
    rebuild();
}

void BackdropView::readSettings()
{
    const Backdrop kind = Backdrops::stored(m_defaults);
    const QString path = m_defaults.string(SettingKey::backdropFile);
    const double blur = m_defaults.doubleValue(SettingKey::backdropBlur);
    const double dim = m_defaults.doubleValue(SettingKey::backdropDim);
    // Both comparisons must come before the members are overwritten below.
    const bool structural = kind != m_kind || path != m_path;
    const bool look = blur != m_blur || dim != m_dim;
    m_kind = kind;
    m_path = path;
    m_blur = blur;
    m_dim = dim;
    // These setters emit changed() themselves when a value differs, and the view forwards it, so
    // one settings change can signal more than once.
    if (m_file) {
        m_file->setBlur(blur);
        m_file->setDim(dim);
    }
    if (structural)
        rebuild();
    else if (look)
        emit changed();
}

void BackdropView::reselected(const QVariant &object)
{
    // The type is checked first because toString() would also convert other kinds of value, such
    // as numbers.
    if (object.typeId() != QMetaType::QString || object.toString() != m_path)
        return;
    // Kind, path and size are the same as before, so only this number makes the request differ and
    // the file reopen.
    ++m_mediaRevision;
    rebuild();
}

void BackdropView::rebuild()
{
    const bool wantsAmbient = Backdrops::isAmbient(m_kind) && !m_night;
    // Also taken when one ambient kind replaces another. Deleting the motion gives up its place
    // with the power watcher.
    if (!wantsAmbient || (m_ambient && m_ambient->kind() != m_kind)) {
        delete m_motion;
        m_motion = nullptr;
        m_ambient.reset();
    }
    if (wantsAmbient && !m_ambient) {
        m_ambient = std::make_unique<AmbientBackdrop>(m_kind);
        m_motion = new BackdropMotion(m_power, this);
        m_motion->setVisible(m_visible);
        m_motion->setReduceMotion(m_reduceMotion);
        connect(m_motion, &BackdropMotion::playingChanged, this, [this](bool playing) {
            if (m_ambient && m_ambient->setPlaying(playing))
                emit changed();
        });
        // The motion settled its state before the connection above existed, so the first value is
        // copied by hand.
        m_ambient->setPlaying(m_motion->isPlaying());
    }

    const bool isFile = m_kind == Backdrop::Photo || m_kind == Backdrop::Video;
    const qreal longest = std::max(m_size.width(), m_size.height());
    // Pictures wait for a size to decode for.
    const bool wantsFile = isFile && !m_path.isEmpty()
                           && (m_kind == Backdrop::Video || longest > 0);
    FileBackdrop::Request request;
    if (wantsFile) {
        request.kind = m_kind;
        request.url = QUrl::fromLocalFile(m_path);
        // Rounded up so the limit never falls short of the view: a longest side of 801 points at
        // 1.25 pixels per point gives 1001.25, hence 1002. Going from 800x600 to 800x500 keeps the
        // same limit, and so the same decoded picture.
        request.maxPixels = m_kind == Backdrop::Photo ? int(std::ceil(m_pixelsPerPoint * longest))
                                                      : 0;
        request.revision = m_mediaRevision;
    }
    // Blur and dim are not part of the request, so changing them never reopens the file.
    if (m_file && (!wantsFile || m_file->request() != request)) {
        delete m_file;
        m_file = nullptr;
    }
    if (wantsFile && !m_file) {
        m_file = new FileBackdrop(request, m_power, this);
        m_file->setBlur(m_blur);
        m_file->setDim(m_dim);
        m_file->setReduceMotion(m_reduceMotion);
        connect(m_file, &FileBackdrop::changed, this, &BackdropView::changed);
        // Comes last because showing starts the load: by now the settings are in place and
        // changed() is connected.
        m_file->setVisible(m_visible);
    }
    emit changed();
}

void BackdropView::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    // A file backdrop takes over even while it is still loading, when it paints nothing.
    if (m_file) {
        m_file->paint(painter, bounds, env);
        return;
    }
    // The night palette may reach a painting before setNight() does.
    if (m_ambient && !env.theme.isNight)
        m_ambient->paint(painter, bounds, env);
}

bool BackdropView::isOpaque(const Environment &env) const
{
    // A file never counts as opaque, since it leaves its bounds untouched until it has something
    // to show.
    return !m_file && m_ambient && !env.theme.isNight;
}

std::optional<QRegion> BackdropView::frameRegion(const QRectF &bounds,
                                                 qreal pixelsPerPoint,
                                                 const Environment &env) const
{
    if (m_file || !m_ambient || env.theme.isNight)
        return std::nullopt;
    return m_ambient->frameRegion(bounds, pixelsPerPoint, env);
}

Redraw BackdropView::nextRedraw(const Environment &env) const
{
    // A file needs no timed redraw: it announces new content, video frames included, through
    // changed().
    return m_ambient ? m_ambient->nextRedraw(env) : Redraw::Never;
}

std::chrono::milliseconds BackdropView::frameHold(const QRectF &, qreal, const Environment &) const
{
    return frameInterval();
}

std::chrono::milliseconds BackdropView::frameInterval() const
{
    // A paused ambient backdrop gives zero, just like having none.
    return m_ambient && m_ambient->isPlaying() ? m_ambient->frameInterval()
                                               : std::chrono::milliseconds(0);
}
