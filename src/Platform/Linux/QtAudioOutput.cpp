#include "Platform/Linux/QtAudioOutput.h"

#include "Platform/FoleyMixer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

// The PulseAudio sink of Qt 6.4 writes in 20 ms periods and only while a
// whole period fits; with 50 ms the server's pre-buffer is never reached and
// nothing plays. 100 ms leaves room for several periods and still starts a
// sound promptly.
static constexpr double s_bufferSeconds = 0.1;

QtAudioOutput::QtAudioOutput(QObject *parent)
    : AudioOutput(parent)
{}

QtAudioOutput::~QtAudioOutput()
{
    reset();
}

bool QtAudioOutput::start(FoleyMixer &mixer)
{
    if (!m_devices) {
        // Watching the outputs connects to the sound server: the first sound
        // waits for that, not the display's first frame.
        m_devices = new QMediaDevices(this);
        connect(m_devices, &QMediaDevices::audioOutputsChanged, this, &AudioOutput::outputsChanged);
    }
    if (!m_sink) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return false;
        QAudioFormat format;
        format.setSampleRate(FoleyMixer::sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Float);
        if (!device.isFormatSupported(format))
            format.setSampleFormat(QAudioFormat::Int16);
        mixer.setSampleFormat(format.sampleFormat() == QAudioFormat::Float
                                  ? FoleyMixer::SampleFormat::Float
                                  : FoleyMixer::SampleFormat::Int16);
        m_sink = new QAudioSink(device, format, this);
        m_sink->setBufferSize(qsizetype(FoleyMixer::sampleRate * s_bufferSeconds)
                              * mixer.bytesPerFrame());
    }
    if (!mixer.isOpen())
        mixer.open(QIODevice::ReadOnly);
    m_sink->start(&mixer);
    return isRunning();
}

void QtAudioOutput::stop()
{
    // Only ever called once the mixer has fed silence for the quiet period,
    // so no sound's tail is cut.
    if (m_sink)
        m_sink->stop();
}

void QtAudioOutput::reset()
{
    if (!m_sink)
        return;
    m_sink->stop();
    // Deleted from the event loop, never inside a callback of its own.
    m_sink->deleteLater();
    m_sink = nullptr;
}

bool QtAudioOutput::isRunning() const
{
    // A passing underrun leaves the sink playing; only a stopped sink needs a restart.
    return m_sink
           && (m_sink->state() == QAudio::ActiveState || m_sink->state() == QAudio::IdleState);
}
