/*
 * Declares an output port whose sink exists from a successful open() until close(). isOpen() tells
 * only that the sink exists; isRunning() tells whether it plays. Without a sink, start() and
 * stop() do nothing.
 */
#pragma once

#include "Platform/MediaPorts.h"

#include <QObject>

class QAudioSink;
class QMediaDevices;

// The default audio output through one QAudioSink in pull mode.
class QtAudioSink final
    : public QObject
    , public AudioSinkPort
{
public:
    QtAudioSink();
    ~QtAudioSink() override;

    void watchOutputs(std::function<void()> changed) override;
    std::optional<Samples> open(int sampleRate, double bufferSeconds) override;
    bool isOpen() const override { return m_sink; }
    void start(QIODevice *source) override;
    void stop() override;
    void close() override;
    bool isRunning() const override;

private:
    QMediaDevices *m_devices = nullptr;
    QAudioSink *m_sink = nullptr;
};
