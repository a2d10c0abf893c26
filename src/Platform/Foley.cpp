/*
 * Turns a sound request into a voice on the mixer and keeps the output open only as long as it is
 * needed. A request passes the rules, then the volume check, takes its samples from a cache and
 * makes sure the output runs before a voice starts. Every voice started moves m_drainedAt, the
 * time by which the sounds should have ended, and arms a timer for the quiet period after it. When
 * the timer fires, the output stops only if the deadline has passed and a running output has no
 * frames left.
 */
#include "Platform/Foley.h"

#include "Core/Sound/FoleyRule.h"
#include "Core/Sound/FoleySynthesis.h"
#include "Platform/AudioOutput.h"
#include "Platform/CallDetector.h"

#include <QTimer>

#include <algorithm>

using namespace std::chrono;

Foley::Foley(Defaults &defaults,
             std::unique_ptr<AudioOutput> output,
             CallDetector &calls,
             Now now,
             QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_calls(calls)
    , m_now(std::move(now))
    , m_output(std::move(output))
    , m_stopTimer(new QTimer(this))
{
    m_stopTimer->setSingleShot(true);
    connect(m_stopTimer, &QTimer::timeout, this, &Foley::stopWhenQuiet);
    // Another output device: reopen on the next play, as a sound may still be
    // playing on the old one.
    connect(m_output.get(), &AudioOutput::outputsChanged, this, [this] { m_needsWire = true; });
}

Foley::~Foley()
{
    if (m_output)
        m_output->stop();
}

void Foley::end()
{
    m_stopTimer->stop();
    m_stopAt.reset();
    // With no output, ensureRunning returns false, so a later preview leaves before it reaches the
    // mixer or the timer.
    m_output.reset();
    m_mixer.stopAll();
}

bool Foley::allows(FoleySound sound, bool night) const
{
    return FoleyRule::allows(m_defaults, sound, night, [this] { return m_calls.callInProgress(); });
}

void Foley::play(FoleySound sound, bool night)
{
    if (allows(sound, night))
        preview(sound);
}

const std::vector<float> &Foley::buffer(FoleySound sound)
{
    // Filled on first use and then never replaced, because the mixer keeps a raw pointer into the
    // vector.
    auto &slot = m_buffers[std::size_t(sound)];
    if (!slot)
        slot = std::make_unique<const std::vector<float>>(FoleySynthesis::samples(sound));
    return *slot;
}

bool Foley::isRunning() const
{
    return m_output && m_output->isRunning();
}

bool Foley::ensureRunning()
{
    if (!m_output)
        return false;
    // True from the start, so the first play also resets the output before starting it.
    if (m_needsWire) {
        m_output->reset();
        m_needsWire = false;
    }
    if (m_output->isRunning() || m_output->start(m_mixer))
        return true;
    // Recover once with a fresh sink; a second failure stays silent and
    // retries on the next play.
    m_mixer.stopAll();
    m_output->reset();
    if (m_output->start(m_mixer))
        return true;
    m_needsWire = true;
    return false;
}

void Foley::preview(FoleySound sound)
{
    const double volume = FoleyRule::volume(m_defaults);
    if (volume <= 0)
        return;
    const std::vector<float> &samples = buffer(sound);
    if (!ensureRunning())
        return;

    const int voice = m_next;
    // The voices take turns: a fifth sound in a row gets voice 0 again and cuts what it still
    // played.
    m_next = (m_next + 1) % FoleyMixer::voiceCount;
    m_mixer.play(voice, samples.data(), qint64(samples.size()), float(volume * gain(sound)));

    const Clock::time_point now = m_now();
    const auto length = duration_cast<Clock::duration>(
        duration<double>(double(samples.size()) / FoleySynthesis::sampleRate));
    // The later end wins. A 1 s sound at 0 s drains at 1 s; a 0.2 s sound at 0.3 s would drain at
    // 0.5 s, so 1 s stays and the stop is due at 9 s.
    m_drainedAt = std::max(m_drainedAt, now + length);
    armStop(m_drainedAt + quietPeriod);
}

void Foley::armStop(Clock::time_point deadline)
{
    m_stopAt = deadline;
    // Rounded up so the timer does not aim short of the deadline: 7999.2 ms becomes 8000. A
    // deadline already past gives 0.
    const auto wait = ceil<milliseconds>(deadline - m_now());
    m_stopTimer->start(std::max<milliseconds::rep>(wait.count(), 0));
}

void Foley::stopWhenQuiet()
{
    if (!m_stopAt)
        return;
    const Clock::time_point now = m_now();
    // A QTimer is coarse by default and may fire up to 5% early, some 400 ms in 8 s; the rest is
    // waited out here.
    if (now < *m_stopAt) {
        armStop(*m_stopAt);
        return;
    }
    // The sink pulled less than expected (a stalled device): wait until what
    // is left has played, then the quiet period again.
    if (const qint64 left = m_mixer.framesLeft(); left > 0 && isRunning()) {
        m_drainedAt = now
                      + duration_cast<Clock::duration>(
                          duration<double>(double(left) / FoleySynthesis::sampleRate));
        armStop(m_drainedAt + quietPeriod);
        return;
    }
    m_stopTimer->stop();
    m_stopAt.reset();
    if (m_output)
        m_output->stop();
    m_mixer.stopAll();
}
