#pragma once

#include "Platform/CallDetector.h"
#include "Platform/FaceDetector.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;

// The classes through which the application uses lib/velmarch/modules/media.so, the
// code that needs Qt Multimedia or the sound server's library. They are
// defined in this header alone: the module links Qt and nothing of the
// application, so it loads into any build of it.

// One output sink on the default audio output, pulling from a device.
class AudioSinkPort
{
public:
    enum class Samples { Float, Int16 };

    virtual ~AudioSinkPort() = default;

    // Watching connects to the sound server; changed is called whenever the
    // set of outputs or the default output changes.
    virtual void watchOutputs(std::function<void()> changed) = 0;
    // A mono sink at the rate, in float where the output takes it, with a
    // buffer of that many seconds; none without an output.
    virtual std::optional<Samples> open(int sampleRate, double bufferSeconds) = 0;
    virtual bool isOpen() const = 0;
    virtual void start(QIODevice *source) = 0;
    virtual void stop() = 0;
    // Stops and forgets the sink.
    virtual void close() = 0;
    virtual bool isRunning() const = 0;
};

// The default video input. It is used on one thread only, and calls back on
// that thread, except for frames.
class CameraPort
{
public:
    // Called for every frame, possibly on a capture thread; the function
    // it is given reads that frame's luma, and is valid during the call only.
    using Frames = std::function<void(const std::function<GreyFrame()> &grey)>;
    struct Listener
    {
        Frames frames;
        // Once, after start: whether capture runs.
        std::function<void(bool on)> running;
        // A runtime error, an interruption or the device gone, after a good start.
        std::function<void()> lost;
    };

    virtual ~CameraPort() = default;

    virtual void start(Listener listener) = 0;
    // Releases the camera, so its light goes off; no call back follows.
    virtual void stop() = 0;
};

class MediaPorts
{
public:
    static inline const QString FileName = QStringLiteral("media.so");
    // extern "C" MediaPorts *velmarchMediaPorts(): one object for the
    // process, never deleted.
    static constexpr const char *EntrySymbol = "velmarchMediaPorts";

    virtual ~MediaPorts() = default;

    virtual std::unique_ptr<AudioSinkPort> audioSink() = 0;
    virtual std::unique_ptr<CameraPort> camera() = 0;
    // The sound server's recording streams; none when it could not be asked
    // in time.
    virtual std::optional<QList<SourceOutput>> recordings(std::chrono::milliseconds timeout) = 0;
};
