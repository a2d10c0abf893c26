/*
 * Plays a video in an endless loop and hands it out as images. Frames from the sink reach
 * takeFrame, which rescales oversized ones, stores the latest, raises the serial and then emits
 * frameChanged.
 */
#include "Faces/LoopingVideo.h"

#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

LoopingVideo::LoopingVideo(const QUrl &url, QObject *parent)
    : QObject(parent)
    , m_player(new QMediaPlayer(this))
    , m_sink(new QVideoSink(this))
{
    // With no audio output the player makes no sound at all.
    m_player->setVideoSink(m_sink);
    m_player->setLoops(QMediaPlayer::Infinite);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &LoopingVideo::takeFrame);
    m_player->setSource(url);
}

LoopingVideo::~LoopingVideo()
{
    // Cut off first, so that the teardown below can't deliver a frame to an object being
    // destroyed.
    m_sink->disconnect(this);
    m_player->pause();
    m_player->setVideoSink(nullptr);
    m_player->setSource(QUrl());
}

void LoopingVideo::setPlaying(bool playing)
{
    if (m_playing == playing)
        return;
    m_playing = playing;
    if (playing)
        m_player->play();
    else
        m_player->pause();
}

void LoopingVideo::setMaxFrameSize(const QSize &size)
{
    m_maxFrameSize = size;
}

void LoopingVideo::takeFrame(const QVideoFrame &frame)
{
    QImage image = frame.toImage();
    // A frame that can't be converted leaves the last good picture and its serial in place.
    if (image.isNull())
        return;
    if (m_maxFrameSize.isValid() && !m_maxFrameSize.isEmpty()
        && (image.width() > m_maxFrameSize.width() || image.height() > m_maxFrameSize.height())) {
        // Covers the limit rather than fitting inside it: 1920 x 1080 under a limit of 800 x 800
        // becomes 1422 x 800.
        image = image.scaled(m_maxFrameSize, Qt::KeepAspectRatioByExpanding, Qt::FastTransformation);
    }
    m_frame = std::move(image);
    ++m_serial;
    emit frameChanged();
}
