#pragma once

#include "Core/Sound/FoleySound.h"
#include "Platform/FoleyMixer.h"

#include <QObject>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AudioOutput;
class CallDetector;
class Defaults;
class QTimer;

// Plays the interface sounds on four voices in turn. The output runs only
// while sounds play and for a quiet period after the last one has drained.
// Used on the main thread only.
class Foley final : public QObject
{
    Q_OBJECT

public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    static constexpr std::chrono::seconds quietPeriod{8};

    Foley(Defaults &defaults,
          std::unique_ptr<AudioOutput> output,
          CallDetector &calls,
          Now now = &Clock::now,
          QObject *parent = nullptr);
    ~Foley() override;

    // Whether the user's rules let the sound play now; night is the caller's.
    bool allows(FoleySound sound, bool night) const;
    // Plays the sound at once, checking only the volume (play buttons and demos).
    void preview(FoleySound sound);
    // What every other caller does: preview when allows says yes.
    void play(FoleySound sound, bool night);
    // The trackpad haptic of a face change: this platform has none.
    void haptic() {}

    bool isRunning() const;
    // When the output is due to stop, if it runs.
    std::optional<Clock::time_point> stopDeadline() const { return m_stopAt; }

    // Stops the output once the quiet period is over; the idle timer calls it.
    void stopWhenQuiet();
    // Closes the output for good, a sound playing or not, and plays nothing
    // more: the session ends, and a sink left open would be torn down under
    // the sound server's library as the process goes.
    void end();

private:
    const std::vector<float> &buffer(FoleySound sound);
    bool ensureRunning();
    void armStop(Clock::time_point deadline);

    Defaults &m_defaults;
    CallDetector &m_calls;
    Now m_now;
    // Declared before the mixer and the output, which read from them.
    std::array<std::unique_ptr<const std::vector<float>>, allFoleySounds.size()> m_buffers;
    FoleyMixer m_mixer;
    std::unique_ptr<AudioOutput> m_output;
    QTimer *m_stopTimer = nullptr;
    int m_next = 0;
    bool m_needsWire = true;
    std::optional<Clock::time_point> m_stopAt;
    Clock::time_point m_drainedAt;
};
