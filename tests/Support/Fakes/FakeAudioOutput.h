#pragma once

#include "Platform/AudioOutput.h"
#include "Platform/FoleyMixer.h"

#include <QByteArray>

#include <vector>

// An output without a device: tests pull the mixed samples themselves.
class FakeAudioOutput final : public AudioOutput
{
    Q_OBJECT

public:
    using AudioOutput::AudioOutput;

    // How many of the next starts fail.
    int failingStarts = 0;
    FoleyMixer::SampleFormat format = FoleyMixer::SampleFormat::Float;

    int starts = 0;
    int stops = 0;
    int resets = 0;

    bool start(FoleyMixer &mixer) override
    {
        ++starts;
        if (failingStarts > 0) {
            --failingStarts;
            return false;
        }
        mixer.setSampleFormat(format);
        if (!mixer.isOpen())
            mixer.open(QIODevice::ReadOnly);
        m_mixer = &mixer;
        return true;
    }
    void stop() override
    {
        ++stops;
        m_mixer = nullptr;
    }
    void reset() override
    {
        ++resets;
        m_mixer = nullptr;
    }
    bool isRunning() const override { return m_mixer != nullptr; }

    // What the sink would take next: frames as float samples.
    std::vector<float> pull(qint64 frames)
    {
        std::vector<float> samples(std::size_t(frames), 0.0f);
        if (!m_mixer || m_mixer->sampleFormat() != FoleyMixer::SampleFormat::Float)
            return samples;
        m_mixer->read(reinterpret_cast<char *>(samples.data()), frames * qint64(sizeof(float)));
        return samples;
    }

    void changeOutputs() { emit outputsChanged(); }

private:
    FoleyMixer *m_mixer = nullptr;
};
