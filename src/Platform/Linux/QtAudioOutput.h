#pragma once

#include "Platform/AudioOutput.h"

class QAudioSink;
class QMediaDevices;

// The default audio output through one QAudioSink in pull mode: 44.1 kHz
// mono float, or 16-bit where float is not supported.
class QtAudioOutput final : public AudioOutput
{
    Q_OBJECT

public:
    explicit QtAudioOutput(QObject *parent = nullptr);
    ~QtAudioOutput() override;

    bool start(FoleyMixer &mixer) override;
    void stop() override;
    void reset() override;
    bool isRunning() const override;

private:
    QMediaDevices *m_devices = nullptr;
    QAudioSink *m_sink = nullptr;
};
