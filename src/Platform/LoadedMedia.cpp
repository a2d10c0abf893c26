#include "Platform/LoadedMedia.h"

#include "Platform/AppModule.h"
#include "Platform/FoleyMixer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>

#include <atomic>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcSound, "velmarch.sound")

// The PulseAudio sink of Qt 6.4 writes in 20 ms periods and only while a
// whole period fits; with 50 ms the server's pre-buffer is never reached and
// nothing plays. 100 ms leaves room for several periods and still starts a
// sound promptly.
static constexpr double s_bufferSeconds = 0.1;
// How long quitting waits for the sound thread to close its sink.
static constexpr std::chrono::milliseconds s_threadExit{2000};
static std::atomic<bool> s_leftBehind = false;

MediaPorts *installedMedia()
{
    static InstalledModule<MediaPorts> module;
    return module.get();
}

// What the sound thread owns; shared with the jobs, so a thread that
// outlives its output (a server that never answers) still finds it.
struct LoadedAudioOutput::Line
{
    enum class State { Idle, Starting, Running };

    MediaSource media;
    std::unique_ptr<AudioSinkPort> sink;
    std::atomic<State> state = State::Idle;
    std::atomic<bool> missing = false;

    // After a stop or a close: a start asked for since then stays asked.
    void settle()
    {
        State running = State::Running;
        state.compare_exchange_strong(running, State::Idle);
    }
};

LoadedAudioOutput::LoadedAudioOutput(MediaSource media, QObject *parent)
    : AudioOutput(parent)
    , m_line(std::make_shared<Line>())
{
    m_line->media = std::move(media);
}

LoadedAudioOutput::~LoadedAudioOutput()
{
    if (!m_thread)
        return;
    // The sink is closed on its own thread, and the thread ends only once it is: a quit asked
    // from here would end the thread's event loop after the job under way (one held up by a
    // failing sound server, say) without running this one, and the sink would then go with
    // the last reference, on this thread, where its destructor stops timers not its own and
    // runs this thread's events.
    post([](Line &line) {
        line.sink.reset();
        line.state = Line::State::Idle;
        QThread::currentThread()->quit();
    });
    if (m_thread->wait(QDeadlineTimer(s_threadExit))) {
        delete m_thread;
        return;
    }
    // Stuck in the sound server's library: left to end with the process,
    // which must not wait for it either.
    qCWarning(lcSound) << "the sound server holds the sound thread; leaving it";
    s_leftBehind = true;
}

bool LoadedAudioOutput::leftAThreadBehind()
{
    return s_leftBehind;
}

void LoadedAudioOutput::post(std::function<void(Line &)> job)
{
    if (!m_thread) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("velmarch sound"));
        m_context = new QObject;
        m_context->moveToThread(m_thread);
        QObject::connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread->start();
    }
    QMetaObject::invokeMethod(
        m_context, [line = m_line, job = std::move(job)] { job(*line); }, Qt::QueuedConnection);
}

bool LoadedAudioOutput::start(FoleyMixer &mixer)
{
    if (m_line->missing)
        return false;
    if (m_line->state != Line::State::Idle)
        return true;
    m_line->state = Line::State::Starting;
    QPointer<LoadedAudioOutput> self(this);
    post([self, &mixer](Line &line) {
        if (!line.sink) {
            // The first sound loads the module and connects to the sound
            // server.
            MediaPorts *media = line.media ? line.media() : nullptr;
            line.sink = media ? media->audioSink() : nullptr;
            if (!line.sink) {
                line.missing = true;
                line.state = Line::State::Idle;
                return;
            }
            line.sink->watchOutputs([self] {
                QMetaObject::invokeMethod(
                    qApp,
                    [self] {
                        if (self)
                            emit self->outputsChanged();
                    },
                    Qt::QueuedConnection);
            });
        }
        if (!line.sink->isOpen()) {
            const std::optional<AudioSinkPort::Samples> samples
                = line.sink->open(FoleyMixer::sampleRate, s_bufferSeconds);
            if (!samples) {
                line.state = Line::State::Idle;
                return;
            }
            mixer.setSampleFormat(*samples == AudioSinkPort::Samples::Float
                                      ? FoleyMixer::SampleFormat::Float
                                      : FoleyMixer::SampleFormat::Int16);
        }
        if (!mixer.isOpen())
            mixer.open(QIODevice::ReadOnly);
        line.sink->start(&mixer);
        line.state = line.sink->isRunning() ? Line::State::Running : Line::State::Idle;
    });
    return true;
}

void LoadedAudioOutput::stop()
{
    // Only ever called once the mixer has fed silence for the quiet period,
    // so no sound's tail is cut.
    halt(&AudioSinkPort::stop);
}

void LoadedAudioOutput::reset()
{
    halt(&AudioSinkPort::close);
}

void LoadedAudioOutput::halt(void (AudioSinkPort::*how)())
{
    if (!m_thread)
        return;
    m_line->state = Line::State::Idle;
    post([how](Line &line) {
        if (line.sink)
            (line.sink.get()->*how)();
        line.settle();
    });
}

bool LoadedAudioOutput::isRunning() const
{
    return m_line->state == Line::State::Running;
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
