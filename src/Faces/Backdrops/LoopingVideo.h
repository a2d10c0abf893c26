#pragma once

#include <QImage>
#include <QObject>
#include <QUrl>

class QMediaPlayer;
class QVideoFrame;
class QVideoSink;

// A muted video that loops without end, handing out its current frame. It
// plays only while told to; nothing keeps the screen awake for it.
class LoopingVideo final : public QObject
{
    Q_OBJECT

public:
    explicit LoopingVideo(const QUrl &url, QObject *parent = nullptr);
    ~LoopingVideo() override;

    void setPlaying(bool playing);
    bool isPlaying() const { return m_playing; }
    // Frames larger than this are reduced as they arrive; blurring follows.
    void setMaxFrameSize(const QSize &size);

    const QImage &frame() const { return m_frame; }
    quint64 frameSerial() const { return m_serial; }

    // The frame as an image no larger than maxSize needs (filling it, aspect
    // kept); an empty maxSize keeps the frame's size. Planar YUV frames are
    // converted straight at the reduced size, never at full size first, and
    // they and 32-bit RGB frames on the processor alone.
    static QImage reducedFrame(const QVideoFrame &frame, const QSize &maxSize);
    // The same into image, whose memory is kept when it has the size and
    // format already and is not shared; a null image when the frame cannot
    // be read.
    static void reducedFrame(const QVideoFrame &frame, const QSize &maxSize, QImage &image);

signals:
    void frameChanged();

private:
    void takeFrame(const QVideoFrame &frame);

    QMediaPlayer *m_player;
    QVideoSink *m_sink;
    bool m_playing = false;
    QSize m_maxFrameSize;
    QImage m_frame;
    // The frame before, whose memory the next one is converted into.
    QImage m_converted;
    quint64 m_serial = 0;
};
