#pragma once

#include <QIODevice>

#include <array>
#include <atomic>
#include <cstddef>

// The pull source of the sound output: four voices of pre-rendered 44.1 kHz
// mono samples, mixed on the audio thread. It never runs dry: between sounds
// it yields silence, so the sink never goes idle mid-sound. The main thread
// talks to it only through a lock-free queue of commands, and the audio
// thread publishes how much is left to play.
class FoleyMixer final : public QIODevice
{
    Q_OBJECT

public:
    enum class SampleFormat { Float, Int16 };

    static constexpr int voiceCount = 4;
    static constexpr int sampleRate = 44100;

    explicit FoleyMixer(QObject *parent = nullptr);

    // Set before the sink starts pulling.
    void setSampleFormat(SampleFormat format);
    SampleFormat sampleFormat() const { return m_format; }
    int bytesPerFrame() const;

    // Starts the samples on the voice, cutting whatever it still played.
    // The samples must stay alive and unchanged while the mixer lives.
    void play(int voice, const float *samples, qint64 frames, float volume);
    // Silences every voice.
    void stopAll();

    // Frames still to be mixed on the busiest voice, counting commands the
    // audio thread has not taken yet.
    qint64 framesLeft() const;

    // Always unbuffered: a read-ahead would mix sounds before they are due.
    bool open(OpenMode mode) override { return QIODevice::open(mode | Unbuffered); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    struct Command
    {
        int voice = -1; // -1 stops every voice
        const float *samples = nullptr;
        qint64 frames = 0;
        float volume = 0;
    };
    struct Voice
    {
        const float *samples = nullptr;
        qint64 frames = 0;
        qint64 position = 0;
        float volume = 0;
    };

    static constexpr std::size_t queueSize = 64;

    bool push(const Command &command);
    void takeCommands();
    void mixInto(float *out, qint64 frames);

    SampleFormat m_format = SampleFormat::Float;
    // Written by the main thread only.
    std::array<Command, queueSize> m_queue;
    std::atomic<std::size_t> m_head = 0;
    // Written by the audio thread only.
    std::atomic<std::size_t> m_tail = 0;
    std::array<Voice, voiceCount> m_voices;
    std::atomic<qint64> m_framesLeft = 0;
};
