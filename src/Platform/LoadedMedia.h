#pragma once

#include "Platform/AudioOutput.h"
#include "Platform/CallDetector.h"
#include "Platform/CameraFeed.h"
#include "Platform/MediaPorts.h"

#include <functional>
#include <memory>

class QThread;

// Sound output, the camera and the sound server's recordings through
// lib/velmarch/modules/media.so, loaded the first time one of them is used. Without
// the module each acts as on a machine without the facility.

// Where the ports come from: the module by default, the code itself in tests.
using MediaSource = std::function<MediaPorts *()>;

// The module beside the application; null when it is missing or broken.
MediaPorts *installedMedia();

// The sink lives on a thread of its own: connecting to the sound server can
// take seconds, or hang, and neither may hold the main thread. start()
// answers at once; the sound plays when the sink is up.
class LoadedAudioOutput final : public AudioOutput
{
public:
    explicit LoadedAudioOutput(MediaSource media = installedMedia, QObject *parent = nullptr);
    ~LoadedAudioOutput() override;

    // True while the sink starts or runs; false once the module is known
    // to be missing.
    bool start(FoleyMixer &mixer) override;
    void stop() override;
    void reset() override;
    bool isRunning() const override;

    // Whether an output was destroyed while its thread was stuck in the
    // sound server's library; that thread holds locks until the process ends.
    static bool leftAThreadBehind();

private:
    struct Line;

    // Runs the job on the sound thread, in order.
    void post(std::function<void(Line &)> job);
    // Stops or closes the sink; a start asked for later is not undone.
    void halt(void (AudioSinkPort::*how)());

    std::shared_ptr<Line> m_line;
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;
};

class LoadedCameraFeed final : public CameraFeed
{
public:
    explicit LoadedCameraFeed(MediaSource media = installedMedia, QObject *parent = nullptr);
    ~LoadedCameraFeed() override;

    void start(CameraPort::Frames frames) override;
    void stop() override;

private:
    MediaSource m_media;
    std::unique_ptr<CameraPort> m_camera;
};

// A call is a recording by another process from a microphone; a server
// that cannot be asked means no call.
class LoadedCallDetector final : public CallDetector
{
public:
    explicit LoadedCallDetector(MediaSource media = installedMedia,
                                std::chrono::milliseconds timeout = std::chrono::milliseconds(500));

    bool callInProgress() override;

private:
    MediaSource m_media;
    std::chrono::milliseconds m_timeout;
};
