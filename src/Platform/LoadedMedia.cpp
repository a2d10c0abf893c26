#include "Platform/LoadedMedia.h"

#include "Platform/AppModule.h"
#include "Platform/FoleyMixer.h"

#include <unistd.h>

// The PulseAudio sink of Qt 6.4 writes in 20 ms periods and only while a
// whole period fits; with 50 ms the server's pre-buffer is never reached and
// nothing plays. 100 ms leaves room for several periods and still starts a
// sound promptly.
static constexpr double s_bufferSeconds = 0.1;

MediaPorts *installedMedia()
{
    static InstalledModule<MediaPorts> module;
    return module.get();
}

LoadedAudioOutput::LoadedAudioOutput(MediaSource media, QObject *parent)
    : AudioOutput(parent)
    , m_media(std::move(media))
{}

LoadedAudioOutput::~LoadedAudioOutput() = default;

bool LoadedAudioOutput::start(FoleyMixer &mixer)
{
    if (!m_sink) {
        // The first sound loads the module and connects to the sound server;
        // the display's first frame waits for neither.
        MediaPorts *media = m_media ? m_media() : nullptr;
        m_sink = media ? media->audioSink() : nullptr;
        if (!m_sink)
            return false;
        m_sink->watchOutputs([this] { emit outputsChanged(); });
    }
    if (!m_sink->isOpen()) {
        const std::optional<AudioSinkPort::Samples> samples = m_sink->open(FoleyMixer::sampleRate,
                                                                           s_bufferSeconds);
        if (!samples)
            return false;
        mixer.setSampleFormat(*samples == AudioSinkPort::Samples::Float
                                  ? FoleyMixer::SampleFormat::Float
                                  : FoleyMixer::SampleFormat::Int16);
    }
    if (!mixer.isOpen())
        mixer.open(QIODevice::ReadOnly);
    m_sink->start(&mixer);
    return isRunning();
}

void LoadedAudioOutput::stop()
{
    // Only ever called once the mixer has fed silence for the quiet period,
    // so no sound's tail is cut.
    if (m_sink)
        m_sink->stop();
}

void LoadedAudioOutput::reset()
{
    if (m_sink)
        m_sink->close();
}

bool LoadedAudioOutput::isRunning() const
{
    return m_sink && m_sink->isRunning();
}

LoadedCameraFeed::LoadedCameraFeed(MediaSource media, QObject *parent)
    : CameraFeed(parent)
    , m_media(std::move(media))
{}

LoadedCameraFeed::~LoadedCameraFeed()
{
    stop();
}

void LoadedCameraFeed::start(CameraPort::Frames frames)
{
    MediaPorts *media = m_media ? m_media() : nullptr;
    m_camera = media ? media->camera() : nullptr;
    if (!m_camera) {
        emit running(false);
        return;
    }
    m_camera->start(
        {std::move(frames), [this](bool on) { emit running(on); }, [this] { emit lost(); }});
}

void LoadedCameraFeed::stop()
{
    if (m_camera)
        m_camera->stop();
    m_camera.reset();
}

LoadedCallDetector::LoadedCallDetector(MediaSource media, std::chrono::milliseconds timeout)
    : m_media(std::move(media))
    , m_timeout(timeout)
{}

bool LoadedCallDetector::callInProgress()
{
    MediaPorts *media = m_media ? m_media() : nullptr;
    const std::optional<QList<SourceOutput>> outputs = media ? media->recordings(m_timeout)
                                                             : std::nullopt;
    return outputs && isCall(*outputs, qint64(getpid()));
}
