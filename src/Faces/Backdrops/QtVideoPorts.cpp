/*
 * Puts the Qt Multimedia classes behind the VideoPorts interfaces. loop() hands out an adapter
 * that forwards to the LoopingVideo it holds, and check() hands out a PlayerVideoCheck, which sets
 * its source on construction; the caller owns either object.
 */
#include "Faces/Backdrops/QtVideoPorts.h"

#include "Faces/Backdrops/LoopingVideo.h"
#include "Faces/Backdrops/PlayerVideoCheck.h"

namespace {

class LoopingVideoPort final : public VideoLoopPort
{
public:
    LoopingVideoPort(const QUrl &url, std::function<void()> changed)
        : m_video(url)
    {
        // The video is the connection's context as well, so changed is not called once the video
        // has been destroyed.
        QObject::connect(&m_video, &LoopingVideo::frameChanged, &m_video, std::move(changed));
    }

    void setPlaying(bool playing) override { m_video.setPlaying(playing); }
    bool isPlaying() const override { return m_video.isPlaying(); }
    void setMaxFrameSize(const QSize &size) override { m_video.setMaxFrameSize(size); }
    const QImage &frame() const override { return m_video.frame(); }
    quint64 frameSerial() const override { return m_video.frameSerial(); }

private:
    LoopingVideo m_video;
};

} // namespace

std::unique_ptr<VideoLoopPort> QtVideoPorts::loop(const QUrl &url, std::function<void()> changed)
{
    return std::make_unique<LoopingVideoPort>(url, std::move(changed));
}

std::unique_ptr<QObject> QtVideoPorts::check(const QUrl &url,
                                             std::function<void(bool usable)> decided)
{
    return std::make_unique<PlayerVideoCheck>(url, std::move(decided));
}
