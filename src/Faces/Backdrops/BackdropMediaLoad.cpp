/*
 * Loads one chosen backdrop file without blocking and reports the end through finished(). start()
 * checks the file, then hands a photo to the shared work pool or a video to the installed player's
 * check, which runs against a deadline. Every outcome meets in finish(), where the first answer
 * wins and an empty result means failure; after cancel() no answer is reported.
 */
#include "Faces/Backdrops/BackdropMediaLoad.h"

#include "Core/WorkPool.h"
#include "Platform/AppModule.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

VideoPorts *installedVideo()
{
    static InstalledModule<VideoPorts> module;
    return module.get();
}

BackdropMediaLoad::BackdropMediaLoad(
    Backdrop kind, const QUrl &url, int maxPixels, QObject *parent, VideoSource video)
    : QObject(parent)
    , m_kind(kind)
    , m_url(url)
    , m_maxPixels(maxPixels)
    , m_video(std::move(video))
{}

BackdropMediaLoad::~BackdropMediaLoad()
{
    cancel();
}

void BackdropMediaLoad::start()
{
    // The flag is set even when already cancelled, so an object loads at most once and a second
    // start() does nothing.
    if (std::exchange(m_started, true) || m_cancelled)
        return;
    // Answers always arrive later, never inside start().
    if (!BackdropMedia::isAcceptableFile(m_url, m_kind)
        || (m_kind == Backdrop::Photo && m_maxPixels <= 0)) {
        // With this object as the timer's context, the call is dropped if the object is destroyed
        // first.
        QTimer::singleShot(0, this, [this] { finish(std::nullopt); });
        return;
    }
    if (m_kind == Backdrop::Video) {
        startVideo();
        return;
    }
    m_photo = new QFutureWatcher<std::optional<BackdropMedia>>(this);
    connect(m_photo, &QFutureWatcherBase::finished, this, [this] {
        finish(m_photo->future().result());
    });
    // Set only after the signal is connected, so that a decode which ends at once is not missed.
    m_photo->setFuture(
        QtConcurrent::run(&WorkPool::shared(), &BackdropMedia::loadPhoto, m_url, m_maxPixels));
}

void BackdropMediaLoad::cancel()
{
    if (std::exchange(m_cancelled, true))
        return;
    if (m_photo) {
        // The decoding thread finishes on its own; its result is dropped.
        m_photo->disconnect(this);
        m_photo->deleteLater();
        m_photo = nullptr;
    }
    dropPlayer();
}

void BackdropMediaLoad::startVideo()
{
    // The first video loads the module.
    VideoPorts *video = m_video ? m_video() : nullptr;
    if (!video) {
        QTimer::singleShot(0, this, [this] { finish(std::nullopt); });
        return;
    }
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    // A check that has not answered by the deadline counts as an unusable video.
    connect(m_deadline, &QTimer::timeout, this, [this] { finish(std::nullopt); });
    m_deadline->start(VideoDecisionTime);
    // The answer may come after this object is gone, so the callback holds a guarded pointer.
    m_check = video->check(m_url, [self = QPointer(this)](bool usable) {
        if (self)
            self->finish(usable ? std::optional(BackdropMedia::video(self->m_url)) : std::nullopt);
    });
}

void BackdropMediaLoad::dropPlayer()
{
    if (m_deadline) {
        m_deadline->stop();
        // finish() may be running inside this timer's own timeout, so the timer can't be deleted
        // on the spot.
        m_deadline->deleteLater();
        m_deadline = nullptr;
    }
    // Possibly inside the check's own answer: it goes from the event loop.
    if (QObject *check = m_check.release())
        check->deleteLater();
}

void BackdropMediaLoad::finish(std::optional<BackdropMedia> media)
{
    if (m_cancelled || m_finished)
        return;
    m_finished = true;
    m_result = std::move(media);
    if (m_photo) {
        m_photo->deleteLater();
        m_photo = nullptr;
    }
    dropPlayer();
    // Comes last, once the result is stored and the helpers are released, so a receiver sees the
    // final state.
    emit finished();
}
