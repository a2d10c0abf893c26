/*
 * Mixes the voices into the sink's buffer on demand, with a ring of commands between the two
 * threads. The main thread writes a command and then advances m_head; readData, on the audio
 * thread, applies the waiting commands, advances m_tail and mixes in small chunks. Only the audio
 * thread touches m_voices, which is why no lock is needed. The remaining count travels back
 * through m_framesLeft, and framesLeft adds in what is still queued.
 */
#include "Platform/FoleyMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

FoleyMixer::FoleyMixer(QObject *parent)
    : QIODevice(parent)
{}

void FoleyMixer::setSampleFormat(SampleFormat format)
{
    m_format = format;
}

int FoleyMixer::bytesPerFrame() const
{
    return m_format == SampleFormat::Float ? int(sizeof(float)) : int(sizeof(qint16));
}

void FoleyMixer::play(int voice, const float *samples, qint64 frames, float volume)
{
    // A negative voice would be taken as a stop command, and one past the last would index outside
    // m_voices.
    if (voice < 0 || voice >= voiceCount || !samples || frames <= 0)
        return;
    push({voice, samples, frames, volume});
}

void FoleyMixer::stopAll()
{
    push({});
}

bool FoleyMixer::push(const Command &command)
{
    const std::size_t head = m_head.load(std::memory_order_relaxed);
    // Pairs with the release in takeCommands: a slot is reused only after the audio thread has
    // finished reading it.
    const std::size_t tail = m_tail.load(std::memory_order_acquire);
    // Full only when nothing has pulled for a long time; that play stays silent.
    if (head - tail >= queueSize)
        return false;
    // The counters only grow and are wrapped here: head 70 and tail 66 mean four commands waiting,
    // and the next goes into slot 6.
    m_queue[head % queueSize] = command;
    // Released after the slot is written, so a reader that sees the new head also sees the whole
    // command.
    m_head.store(head + 1, std::memory_order_release);
    return true;
}

qint64 FoleyMixer::framesLeft() const
{
    // The audio thread publishes its count before it releases the commands
    // it took, so nothing slips between the two readings.
    const std::size_t tail = m_tail.load(std::memory_order_acquire);
    qint64 left = m_framesLeft.load(std::memory_order_acquire);
    const std::size_t head = m_head.load(std::memory_order_relaxed);
    // Replays the queue over the published count: with 1000 frames left, a queued stop gives 0 and
    // a play of 300 after it gives 300.
    for (std::size_t i = tail; i != head; ++i) {
        const Command &command = m_queue[i % queueSize];
        left = command.voice < 0 ? 0 : std::max(left, command.frames);
    }
    return left;
}

void FoleyMixer::takeCommands()
{
    const std::size_t tail = m_tail.load(std::memory_order_relaxed);
    const std::size_t head = m_head.load(std::memory_order_acquire);
    if (tail == head)
        return;
    for (std::size_t i = tail; i != head; ++i) {
        const Command &command = m_queue[i % queueSize];
        if (command.voice < 0)
            m_voices.fill({});
        else
            m_voices[command.voice] = {command.samples, command.frames, 0, command.volume};
    }
    qint64 left = 0;
    for (const Voice &voice : m_voices)
        left = std::max(left, voice.frames - voice.position);
    // Stored before m_tail; the other way round, framesLeft could find the queue empty and the old
    // count still 0 for a sound just taken.
    m_framesLeft.store(left, std::memory_order_release);
    m_tail.store(head, std::memory_order_release);
}

void FoleyMixer::mixInto(float *out, qint64 frames)
{
    std::fill(out, out + frames, 0.0f);
    qint64 left = 0;
    for (Voice &voice : m_voices) {
        // Zero for an empty or finished voice, which then adds nothing and stays where it is.
        const qint64 n = std::min(frames, voice.frames - voice.position);
        const float *from = voice.samples + voice.position;
        for (qint64 i = 0; i < n; ++i)
            out[i] += from[i] * voice.volume;
        voice.position += std::max<qint64>(n, 0);
        left = std::max(left, voice.frames - voice.position);
    }
    m_framesLeft.store(left, std::memory_order_release);
}

qint64 FoleyMixer::readData(char *data, qint64 maxSize)
{
    // Commands are taken once per pull, so a sound starts at the beginning of a buffer, never
    // inside it.
    takeCommands();
    const int frameBytes = bytesPerFrame();
    // Whole frames only: 1025 bytes of Int16 make 512 frames, and 1024 is returned.
    const qint64 frames = maxSize / frameBytes;
    constexpr qint64 chunk = 512;
    float mixed[chunk];
    // A fixed stack buffer avoids allocating on the audio thread; 1200 frames go as 512, 512 and
    // 176.
    for (qint64 done = 0; done < frames; done += chunk) {
        const qint64 n = std::min(chunk, frames - done);
        mixInto(mixed, n);
        // Four loud voices can sum past full scale; clip rather than wrap.
        for (qint64 i = 0; i < n; ++i)
            mixed[i] = std::clamp(mixed[i], -1.0f, 1.0f);
        char *to = data + done * frameBytes;
        if (m_format == SampleFormat::Float) {
            std::memcpy(to, mixed, std::size_t(n) * sizeof(float));
        } else {
            for (qint64 i = 0; i < n; ++i) {
                const auto value = static_cast<qint16>(std::lround(mixed[i] * 32767.0f));
                // Copied bytewise, as a char buffer need not be aligned for qint16.
                std::memcpy(to + i * sizeof(qint16), &value, sizeof(qint16));
            }
        }
    }
    return frames * frameBytes;
}

qint64 FoleyMixer::writeData(const char *, qint64)
{
    return -1;
}

qint64 FoleyMixer::bytesAvailable() const
{
    // Always ready: silence is produced on demand.
    return QIODevice::bytesAvailable() + qint64(sampleRate) * bytesPerFrame();
}
