#include "Platform/Linux/QtAudioOutput.h"

#include "Platform/FoleyMixer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

// Short enough that a sound starts promptly, long enough not to underrun.
static constexpr double s_bufferSeconds = 0.05;

QtAudioOutput::QtAudioOutput(QObject *parent)
    : AudioOutput(parent)
    , m_devices(new QMediaDevices(this))
{
    connect(m_devices, &QMediaDevices::audioOutputsChanged, this, &AudioOutput::outputsChanged);
}

QtAudioOutput::~QtAudioOutput()
{
    reset();
}

bool QtAudioOutput::start(FoleyMixer &mixer)
{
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
    return m_sink && m_sink->state() != QAudio::StoppedState && m_sink->error() == QAudio::NoError;
}
