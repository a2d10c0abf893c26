#include "Faces/Backdrops/BackdropMediaLoad.h"

#include "Core/WorkPool.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>

BackdropMediaLoad::Verdict BackdropMediaLoad::videoVerdict(QMediaPlayer::MediaStatus status,
                                                           bool hasVideo,
                                                           qint64 durationMs,
                                                           bool failed)
{
    if (failed || status == QMediaPlayer::InvalidMedia)
        return Verdict::Refused;
    const bool loaded = status == QMediaPlayer::LoadedMedia
                        || status == QMediaPlayer::BufferingMedia
                        || status == QMediaPlayer::BufferedMedia;
    if (!loaded)
        return Verdict::Undecided;
    // Once loaded the player knows the tracks; a duration may come later.
    if (!hasVideo)
        return Verdict::Refused;
    return durationMs > 0 ? Verdict::Usable : Verdict::Undecided;
}

BackdropMediaLoad::BackdropMediaLoad(Backdrop kind, const QUrl &url, int maxPixels, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_url(url)
    , m_maxPixels(maxPixels)
{}

BackdropMediaLoad::~BackdropMediaLoad()
{
    cancel();
}

void BackdropMediaLoad::start()
{
    if (std::exchange(m_started, true) || m_cancelled)
        return;
    // Answers always arrive later, never inside start().
    if (!BackdropMedia::isAcceptableFile(m_url, m_kind)
        || (m_kind == Backdrop::Photo && m_maxPixels <= 0)) {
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
    // No audio output: the player stays silent.
    m_player = new QMediaPlayer(this);
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] { finish(std::nullopt); });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &BackdropMediaLoad::checkVideo);
    connect(m_player, &QMediaPlayer::hasVideoChanged, this, &BackdropMediaLoad::checkVideo);
    connect(m_player, &QMediaPlayer::durationChanged, this, &BackdropMediaLoad::checkVideo);
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this] {
        m_failed = true;
        checkVideo();
    });
    m_deadline->start(VideoDecisionTime);
    m_player->setSource(m_url);
}

void BackdropMediaLoad::checkVideo()
{
    if (!m_player)
        return;
    switch (
        videoVerdict(m_player->mediaStatus(), m_player->hasVideo(), m_player->duration(), m_failed)) {
    case Verdict::Usable:
        finish(BackdropMedia::video(m_url));
        break;
    case Verdict::Refused:
        finish(std::nullopt);
        break;
    case Verdict::Undecided:
        break;
    }
}

void BackdropMediaLoad::dropPlayer()
{
    if (m_deadline) {
        m_deadline->stop();
        m_deadline->deleteLater();
        m_deadline = nullptr;
    }
    if (m_player) {
        m_player->disconnect(this);
        m_player->stop();
        m_player->setSource(QUrl());
        m_player->deleteLater();
        m_player = nullptr;
    }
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
    emit finished();
}
