#pragma once

#include "Core/Breaks/BreakClock.h"
#include "Core/Breaks/BreakPhase.h"
#include "Core/Breaks/BreakPlan.h"
#include "Core/Breaks/BreakStats.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Time/ContinuousSleep.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>

class BreakScreens;
class BreakSensors;
class Clock;
class Defaults;
class PostureWatch;
class QScreen;
class QTimer;

// The application's one break scheduler. A 5-second tick counts screen time,
// holds a due break while smart pause has a reason, shows the pill ten
// seconds ahead and then the curtain for the break's length, and keeps the
// day's statistics.
class BreakController final : public QObject
{
    Q_OBJECT

public:
    static constexpr int TickMs = 5000;
    static constexpr double WarningSeconds = 10;
    // A call, share or full-screen reason holds this long after it ends.
    static constexpr double InterruptionSeconds = 60;
    // No warning while the user has given no input this long.
    static constexpr double IdleSeconds = 60;
    static constexpr double SmartPauseWindowSeconds = 60;
    static constexpr double SaveEverySeconds = 60;
    // The posture watch rests once the user has given no input this long.
    static constexpr double PostureIdleSeconds = 30;

    using PlanSource = std::function<BreakPlan()>;

    struct Services
    {
        Defaults &defaults;
        const Clock &clock;
        BreakSensors *sensors = nullptr;           // none: nobody types, nothing locks
        BreakScreens *screens = nullptr;           // none: phases run without pill or curtain
        ContinuousSleep::BootClock bootClock = {}; // tests pass their own
        PlanSource plan = {}; // tests pass their own; else read from the settings
    };

    explicit BreakController(Services services, QObject *parent = nullptr);
    ~BreakController() override;

    const BreakPhase &phase() const { return m_phase; }
    const BreakClock &clock() const { return m_clock; }
    const BreakStats &stats() const { return m_stats; }
    BreakPlan plan() const;
    Defaults &defaults() const { return m_defaults; }
    QDateTime now() const;

    // The application's job store, shown on the curtain.
    JobStore &jobs() const { return *m_jobs; }
    void setJobs(JobStore &jobs) { m_jobs = &jobs; }
    // The screen a permanent desk display occupies; the curtain leaves it.
    std::function<QScreen *()> deskScreen;
    // The camera posture watch; it runs only while nothing else needs the
    // user. Not owned; none when this build or machine has no camera.
    void setPosture(PostureWatch *posture) { m_posture = posture; }
    PostureWatch *posture() const { return m_posture; }
    // True when a rest begins, false when it ends.
    std::function<void(bool)> onRestingChanged;
    // The end-of-rest sound, when the user's rules allow it.
    std::function<void()> playEndSound;

    // Begins ticking; once for the life of the controller.
    void start();
    bool isStarted() const;

    // One step of the scheduler with the readings given.
    void tick(const QDateTime &now,
              double idle,
              quint32 keys,
              bool locked,
              const std::function<SmartPauseSignals(double)> &readSignals);
    // One step with the sensors' readings.
    void tick();

    void rest(BreakKind kind, BreakOrigin origin, const QDateTime &now);
    void finish(bool skipped, bool recorded);
    void skip();
    bool mayPostpone() const;
    void postpone(double minutes, const QDateTime &now);
    void restNow();
    // up: the display shows and is not permanent.
    void deskDisplayChanged(bool up, const QDateTime &now, double idle);
    double secondsSinceBreak(const QDateTime &now) const;
    QString statusText() const;

    void willSleep();
    void woke();
    void saveStats();

signals:
    void phaseChanged();
    void clockChanged();
    // A break was recorded, or the day's numbers were written.
    void statsChanged();

private:
    enum class Countdown { None, Warning, Rest };

    void setPhase(const BreakPhase &phase);
    void setClock(const BreakClock &clock);
    void waitForBreak(std::optional<SmartPauseReason> held);
    std::optional<SmartPauseReason> pauseReason(std::optional<SmartPauseReason> signal,
                                                const QDateTime &now);
    void warn(BreakKind kind, const QDateTime &now);
    void record(BreakKind kind, bool skipped);
    void countdownElapsed();
    void startCountdown(Countdown what, double seconds);
    void cancelCountdown();
    bool breaksOn() const;
    bool postureMayRun(bool inOffice, double idle, bool locked) const;

    struct Interruption
    {
        SmartPauseReason reason;
        std::optional<QDateTime> ended;
    };

    Defaults &m_defaults;
    const Clock &m_clockSource;
    BreakSensors *m_sensors;
    BreakScreens *m_screens;
    PostureWatch *m_posture = nullptr;
    PlanSource m_plan;
    JobStore m_ownJobs;
    JobStore *m_jobs = &m_ownJobs;

    BreakPhase m_phase;
    BreakClock m_clock;
    BreakStats m_stats;
    QTimer *m_timer = nullptr;
    ContinuousSleep *m_countdown;
    Countdown m_countdownKind = Countdown::None;
    QDateTime m_lastTick;
    quint32 m_keyCount = 0;
    bool m_sensorsResting = false;
    std::optional<Interruption> m_interruption;
    std::optional<QDateTime> m_awaySince;
    std::optional<QDateTime> m_sleptAt;
    std::optional<QDateTime> m_endedAt;
    std::optional<QDateTime> m_savedAt;
};
