/*
 * Plays one mono stream on the default output, with Qt pulling the bytes from the caller's
 * QIODevice. open() settles the sample type and creates the sink, so it comes before start();
 * stop() keeps the sink for another start(), while close() drops it.
 */
#include "Platform/Linux/QtAudioSink.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

QtAudioSink::QtAudioSink() = default;

QtAudioSink::~QtAudioSink()
{
    close();
}

void QtAudioSink::watchOutputs(std::function<void()> changed)
{
    if (m_devices)
        return;
    m_devices = new QMediaDevices(this);
    connect(m_devices, &QMediaDevices::audioOutputsChanged, this, std::move(changed));
}

std::optional<AudioSinkPort::Samples> QtAudioSink::open(int sampleRate, double bufferSeconds)
{
    close();
    // The device is looked up on each open(), so a changed default is picked up only by opening
    // again. With no device the port stays closed, as the old sink is already gone.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return std::nullopt;
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format))
        format.setSampleFormat(QAudioFormat::Int16);
    m_sink = new QAudioSink(device, format, this);
    // Whole frames first, then bytes: 44100 Hz for 0.1 s gives 4410 frames, 17640 bytes as Float
    // or 8820 as Int16.
    m_sink->setBufferSize(qsizetype(sampleRate * bufferSeconds) * format.bytesPerFrame());
    return format.sampleFormat() == QAudioFormat::Float ? Samples::Float : Samples::Int16;
}

void QtAudioSink::start(QIODevice *source)
{
    if (m_sink)
        m_sink->start(source);
}

void QtAudioSink::stop()
{
    if (m_sink)
        m_sink->stop();
}

void QtAudioSink::close()
{
    if (!m_sink)
        return;
    m_sink->stop();
    // Deleted from the event loop, never inside a callback of its own.
    m_sink->deleteLater();
    m_sink = nullptr;
}

bool QtAudioSink::isRunning() const
{
    // A passing underrun leaves the sink playing; only a stopped sink needs a restart.
    return m_sink
           && (m_sink->state() == QAudio::ActiveState || m_sink->state() == QAudio::IdleState);
}
