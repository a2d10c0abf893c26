/*
 * Paints whatever state the slideshow is in: nothing new while loading, a message when there is no
 * picture to show, or two pictures blended during a fade. Both paint and nextRedraw first tell the
 * slideshow whether the face is current and how many device pixels it needs, which starts,
 * restarts or stops it. The size and pixel ratio of the last paint are remembered for nextRedraw,
 * which has no painter to ask.
 */
#include "Faces/Photos/PhotosFace.h"

#include "Faces/Boards/Kit/WidgetMessage.h"
#include "Faces/Kit/Easing.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/FaceMessage.h"
#include "Faces/Photos/PhotosSlideshow.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

PhotosFace::PhotosFace(const Defaults &defaults, bool compact)
    : PhotosFace(std::make_unique<PhotosSlideshow>(defaults), compact)
{}

PhotosFace::PhotosFace(std::unique_ptr<PhotosSlideshow> slideshow, bool compact)
    : m_slideshow(std::move(slideshow))
    , m_compact(compact)
{}

// Defined here because the header only forward-declares PhotosSlideshow.
PhotosFace::~PhotosFace() = default;

bool PhotosFace::fills(const QSizeF &picture, const QSizeF &space)
{
    if (picture.width() <= 0 || picture.height() <= 0 || space.width() <= 0 || space.height() <= 0)
        return false;
    // Compares the two aspect ratios, with limits that mirror each other for wider and narrower
    // pictures. A 4:3 picture in a 16:9 space gives 0.75 and fills; a 3:4 one gives about 0.42 and
    // is fitted whole.
    const qreal ratio = (picture.width() / picture.height()) / (space.width() / space.height());
    return ratio >= 0.6 && ratio <= 1 / 0.6;
}

static void drawPicture(
    QPainter &painter, const QRectF &bounds, const QImage &image, qreal opacity, bool compact)
{
    if (image.isNull() || opacity <= 0)
        return;
    const QSizeF size = image.size();
    const QSizeF shown = size.scaled(bounds.size(),
                                     compact || PhotosFace::fills(size, bounds.size())
                                         ? Qt::KeepAspectRatioByExpanding
                                         : Qt::KeepAspectRatio);
    const QRectF target(bounds.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
    painter.save();
    // A filling picture is larger than the bounds on one side, so the excess must be cut off.
    painter.setClipRect(bounds, Qt::IntersectClip);
    // Multiplied, so a fade the caller already applies to the face still counts.
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

void PhotosFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    m_lastSize = bounds.size();
    m_lastRatio = ratio;
    // Comes before the state is read, since follow can change it at once, as when nothing is
    // chosen.
    m_slideshow->follow(env.isCurrentFace, int(ratio * qMax(bounds.width(), bounds.height())));

    if (!m_compact)
        painter.fillRect(bounds, env.theme.background.toColor());
    const PhotosSlideshow &show = *m_slideshow;
    switch (show.state()) {
    case PhotosSlideshow::State::Loading:
        return;
    case PhotosSlideshow::State::NotChosen: {
        if (m_compact) {
            WidgetMessage{QStringLiteral("photo.on.rectangle"),
                          QStringLiteral("No pictures chosen"),
                          QStringLiteral(
                              "Choose a folder or an album in Settings › Faces › Photos."),
                          {}}
                .draw(painter, bounds, env);
            return;
        }
        const FaceMessage
            message{QStringLiteral("photo.on.rectangle"),
                    QStringLiteral("No pictures chosen"),
                    QStringLiteral(
                        "Choose a folder or an album in Velmarch Settings › Faces › Photos.")};
        message.paint(painter, bounds, env, env.faceTypeScale);
        return;
    }
    case PhotosSlideshow::State::Problem: {
        // The slideshow sets a problem whenever it enters this state, which the dereference relies
        // on.
        const PhotosLibrary::Message text = PhotosLibrary::message(*show.problem(),
                                                                   show.folderName());
        if (m_compact) {
            WidgetMessage{text.symbol, text.title, text.detail, {}}.draw(painter, bounds, env);
            return;
        }
        FaceMessage{text.symbol, text.title, text.detail}.paint(painter,
                                                                bounds,
                                                                env,
                                                                env.faceTypeScale);
        return;
    }
    case PhotosSlideshow::State::Picture: {
        // Halfway through the fade, at 0.75 seconds, t is 0.5. From 1.5 seconds on it stays 1, and
        // the previous picture, at opacity 0, is skipped by drawPicture.
        const double t = qBound(0.0, show.pictureAge() / FadeSeconds, 1.0);
        const double eased = Easing::easeInOut(t);
        drawPicture(painter, bounds, show.previous(), 1 - eased, m_compact);
        drawPicture(painter, bounds, show.picture(), eased, m_compact);
        return;
    }
    }
}

// Repeats follow with the last painted size, so the slideshow can stop without another paint;
// before the first paint there is no size and follow is not called. Frames are asked for only
// while a fade runs, as a picture at rest does not change.
Redraw PhotosFace::nextRedraw(const Environment &env) const
{
    // A face that has never been painted still has to start or stop.
    if (!m_lastSize.isEmpty())
        m_slideshow->follow(env.isCurrentFace,
                            int(m_lastRatio * qMax(m_lastSize.width(), m_lastSize.height())));
    if (m_slideshow->state() == PhotosSlideshow::State::Picture
        && m_slideshow->pictureAge() < FadeSeconds)
        return Redraw::NextFrame;
    return Redraw::Never;
}
