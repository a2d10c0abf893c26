#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// The classes through which backdrops use lib/velmarch/modules/backdrop-video.so, the
// code that plays video with Qt Multimedia. They are defined in this header
// alone: the module links Qt and nothing of the application.

// A muted video looping without end, handing out its current frame.
class VideoLoopPort
{
public:
    virtual ~VideoLoopPort() = default;

    virtual void setPlaying(bool playing) = 0;
    virtual bool isPlaying() const = 0;
    // Frames larger than this are reduced as they arrive.
    virtual void setMaxFrameSize(const QSize &size) = 0;
    virtual const QImage &frame() const = 0;
    virtual quint64 frameSerial() const = 0;
};

class VideoPorts
{
public:
    static inline const QString FileName = QStringLiteral("backdrop-video.so");
    // extern "C" VideoPorts *velmarchVideoPorts(): one object for the
    // process, never deleted.
    static constexpr const char *EntrySymbol = "velmarchVideoPorts";

    virtual ~VideoPorts() = default;

    // Starts paused; changed is called for every new frame.
    virtual std::unique_ptr<VideoLoopPort> loop(const QUrl &url, std::function<void()> changed) = 0;
    // Opens the file with a silent player and calls decided once, with
    // whether it shows a video track and a duration; deleting the returned
    // object stops the player, and decided is not called after that.
    virtual std::unique_ptr<QObject> check(const QUrl &url, std::function<void(bool usable)> decided)
        = 0;
};

// Where the ports come from: the module by default, the code itself in tests.
using VideoSource = std::function<VideoPorts *()>;

// The module beside the application; null when it is missing or broken.
VideoPorts *installedVideo();
