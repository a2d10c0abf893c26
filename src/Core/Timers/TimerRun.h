#pragma once

#include "Core/Settings/SettingKey.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class Defaults;

// The application's one timer as a plain value: a countdown, a stopwatch or
// an endless pomodoro cycle, kept as the moment it last started counting
// plus what it counted before. Every answer takes the moment it is asked for.
struct TimerRun
{
    enum class Mode { Timer, Stopwatch, Pomodoro };

    // The three pomodoro lengths, in minutes.
    struct Pomodoro
    {
        int focus = 25;
        int rest = 5;
        int longRest = 15;

        struct Step
        {
            bool focus;
            int round;
            double length; // seconds
        };
        // Focus and break for rounds 1 to 4; round 4's break is the long one.
        QList<Step> phases() const;
        double cycle() const;
        // The lengths stored by the timers settings; below 1 reads as the default.
        static Pomodoro saved(const Defaults &defaults);

        friend bool operator==(const Pomodoro &, const Pomodoro &) = default;
    };

    struct Phase
    {
        bool focus = true;
        int round = 1;
        double elapsed = 0;
        double remaining = 0;
    };

    struct Change
    {
        double offset; // seconds from the moment asked about
        bool focus;    // whether focus begins there
    };

    static inline const QString Key = QString::fromLatin1(SettingKey::timer);
    static inline const QString FocusKey = QString::fromLatin1(SettingKey::pomodoroFocus);
    static inline const QString BreakKey = QString::fromLatin1(SettingKey::pomodoroBreak);
    static inline const QString LongBreakKey = QString::fromLatin1(SettingKey::pomodoroLongBreak);
    static constexpr int presets[] = {5, 10, 15, 25, 45};

    Mode mode = Mode::Timer;
    int minutes = 5;
    std::optional<QDateTime> since; // present exactly while running
    double banked = 0;

    bool isRunning() const { return since.has_value(); }
    bool isReset() const { return !since && banked == 0; }
    bool isPaused() const { return !isRunning() && !isReset(); }
    double elapsed(const QDateTime &at) const;

    void start(const QDateTime &at);
    bool isFinished(const QDateTime &at) const;
    std::optional<QDateTime> end() const;
    QString time(const QDateTime &at, const Pomodoro &plan) const;
    QString label(const QDateTime &at, const Pomodoro &plan) const;
    bool shouts(const QDateTime &at, const Pomodoro &plan) const;
    void replan(const Pomodoro &from, const Pomodoro &to, const QDateTime &at);

    static QString clock(double seconds, bool roundUp);
    static Phase pomodoro(double elapsed, const Pomodoro &plan);
    static QList<Change> pomodoroChanges(double after, int count, const Pomodoro &plan);

    // The stored form: JSON with "since" in seconds from 2001-01-01 UTC.
    QByteArray encoded() const;
    // None for anything that is not a whole, valid stored run.
    static std::optional<TimerRun> decoded(const QByteArray &data);

    friend bool operator==(const TimerRun &, const TimerRun &) = default;
};

QString rawValue(TimerRun::Mode mode);
std::optional<TimerRun::Mode> timerMode(const QString &rawValue);
