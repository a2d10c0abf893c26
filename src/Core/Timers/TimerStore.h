#pragma once

#include "Core/Jobs/Job.h"
#include "Core/Time/ContinuousSleep.h"
#include "Core/Timers/TimerRun.h"

#include <QObject>

#include <array>
#include <functional>

class Clock;
class Defaults;

// The one live timer: holds the run, stores it under "timer" on every
// operation, and keeps what is due armed on the continuous clock, so a
// countdown's end and each pomodoro phase change are announced even after
// a suspend. Main thread only.
class TimerStore final : public QObject
{
    Q_OBJECT

public:
    static constexpr int SlotCount = 8;
    static inline const QString JobID = QStringLiteral("timer:countdown");

    // Shows a desktop notification now; id is the slot's "timer-N".
    using Post = std::function<void(const QString &id, const QString &title)>;
    using Finish = std::function<void(const Job &)>;

    struct Pending
    {
        QString id;
        QString title;
        std::chrono::milliseconds due; // from now on the continuous clock

        friend bool operator==(const Pending &, const Pending &) = default;
    };

    // Reads the stored run; a run that does not decode is the default one
    // and is left stored as it is until an operation writes. Schedules
    // nothing. Settings and clock are not owned and outlive the store.
    TimerStore(Defaults &defaults,
               const Clock &clock,
               ContinuousSleep::BootClock bootClock = &ContinuousSleep::bootTime,
               QObject *parent = nullptr);
    ~TimerStore() override;

    static QString alertID(int slot);

    const TimerRun &run() const { return m_run; }
    const TimerRun::Pomodoro &plan() const { return m_plan; }

    void setOnFinish(Finish finish) { m_onFinish = std::move(finish); }
    void setPost(Post post) { m_post = std::move(post); }

    void start();
    void pause();
    void reset();
    void choose(TimerRun::Mode mode);
    void chooseMinutes(int minutes);
    // Re-reads the pomodoro lengths and re-times a pomodoro run to them;
    // runs by itself when one of the three settings changes.
    void replan();
    // Rebuilds the armed notifications and the countdown's finish.
    void schedule();

    // What is armed now, slot order; for the face's tests and the log.
    QList<Pending> pending() const;
    bool finishArmed() const { return m_finish->isActive(); }

signals:
    void changed();

private:
    void write();
    void slotFired(int slot);
    void finishFired();

    Defaults &m_defaults;
    const Clock &m_clock;
    TimerRun m_run;
    TimerRun::Pomodoro m_plan;
    Finish m_onFinish;
    Post m_post;
    std::array<ContinuousSleep *, SlotCount> m_slots{};
    std::array<QString, SlotCount> m_titles;
    int m_armed = 0;
    ContinuousSleep *m_finish = nullptr;
    Job m_job;
};
