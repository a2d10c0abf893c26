#pragma once

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

class AwakeState;
class BatterySource;
class Clock;
class Defaults;
class DisplayController;
class IdleTime;
class QScreen;
class QTimer;
class ScreenLock;
class ScreenPower;

// Opens the desk display by itself once the user has been away for the
// chosen idle minutes, and tells the other triggers whether the display may
// open now.
class AutoStart final : public QObject
{
    Q_OBJECT

public:
    // Not owned; they outlive this object. idle null: idle start unavailable.
    struct Services
    {
        IdleTime *idle = nullptr;
        AwakeState &awake;
        ScreenLock &lock;
        const BatterySource &battery;
        ScreenPower *power = nullptr; // null: screens never count as asleep
    };
    // The break scheduler's seconds since the last break ended; infinite
    // before any break.
    using SecondsSinceBreak = std::function<double(const QDateTime &now)>;

    static constexpr std::chrono::seconds MaxPeriod{15};

    // One check, before anything costly is read.
    struct Check
    {
        bool showing = false;
        double idleSeconds = 0;
        double thresholdSeconds = 0;
        bool paused = false;
    };
    // Read only once every cheap condition has passed.
    struct Conditions
    {
        bool autoStart = true;
        bool onCharger = true;
        bool alsoOnBattery = false;
        bool keptAwake = false;
        bool screenOff = false;

        friend bool operator==(const Conditions &, const Conditions &) = default;
    };
    struct Outcome
    {
        bool armed = true;
        bool show = false;

        friend bool operator==(const Outcome &, const Outcome &) = default;
    };
    static Outcome decide(const Check &check, bool armed, const std::function<Conditions()> &gather);

    // "idleMinutes", at least one.
    static qint64 idleMinutes(const Defaults &defaults);
    // minute is one minute of idle time; tests make it short.
    static std::chrono::milliseconds period(qint64 idleMinutes, std::chrono::milliseconds minute);

    AutoStart(DisplayController &display,
              Defaults &defaults,
              Services services,
              SecondsSinceBreak secondsSinceBreak,
              const Clock &clock,
              std::chrono::milliseconds minute = std::chrono::minutes(1),
              QObject *parent = nullptr);

    bool isArmed() const { return m_armed; }
    std::chrono::milliseconds interval() const;

    // The timer calls it; tests call it by hand.
    void tick();

    // The welcome window holds the idle start back; once it closes, the idle
    // time counts from then.
    void setWelcomeOpen(bool open);

    // Whether another trigger may open the display now.
    bool mayStartNow() const;
    bool onCharger() const;
    bool displayKeptAwake() const;
    bool screenOff(QScreen *screen) const;

private:
    bool isPaused(const QDateTime &now) const;

    DisplayController &m_display;
    Defaults &m_defaults;
    Services m_services;
    SecondsSinceBreak m_secondsSinceBreak;
    const Clock &m_clock;
    std::chrono::milliseconds m_minute;
    QTimer *m_timer;
    bool m_armed = true;
    bool m_welcomeOpen = false;
    std::optional<QDateTime> m_welcomeClosed;
};
