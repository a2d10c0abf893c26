/*
 * Carries out the operations on the one run and keeps its alerts armed. An operation changes
 * m_run, then write() stores it and emits changed(), then schedule() rebuilds the sleeps from the
 * new state. The two choose functions skip that last step, since they act only on a reset run,
 * which has nothing to arm. When a sleep elapses, slotFired() or finishFired() hands the title or
 * job prepared by schedule() to the callback, if one is set.
 */
#include "Core/Timers/TimerStore.h"

#include "Core/Settings/Defaults.h"
#include "Core/Time/Clock.h"

#include <chrono>

using namespace std::chrono;

static const QString s_dot = QStringLiteral(" \u00B7 ");

TimerStore::TimerStore(Defaults &defaults,
                       const Clock &clock,
                       ContinuousSleep::BootClock bootClock,
                       QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_run(TimerRun::decoded(defaults.data(TimerRun::Key)).value_or(TimerRun()))
    , m_plan(TimerRun::Pomodoro::saved(defaults))
{
    for (int slot = 0; slot < SlotCount; ++slot) {
        m_slots[slot] = new ContinuousSleep(bootClock, this);
        // The slot number is captured by value, because the loop variable is gone by the time the
        // sleep fires.
        connect(m_slots[slot], &ContinuousSleep::elapsed, this, [this, slot] { slotFired(slot); });
    }
    m_finish = new ContinuousSleep(bootClock, this);
    connect(m_finish, &ContinuousSleep::elapsed, this, &TimerStore::finishFired);
    // The timers settings write the lengths; a running pomodoro follows them.
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == TimerRun::FocusKey || key == TimerRun::BreakKey || key == TimerRun::LongBreakKey)
            replan();
    });
}

TimerStore::~TimerStore() = default;

QString TimerStore::alertID(int slot)
{
    return QStringLiteral("timer-%1").arg(slot);
}

void TimerStore::write()
{
    m_defaults.setData(TimerRun::Key, m_run.encoded());
    emit changed();
}

void TimerStore::start()
{
    m_run.start(m_clock.now());
    write();
    schedule();
}

void TimerStore::pause()
{
    if (m_run.since) {
        // The running stretch must be banked before since is cleared, as it is measured from
        // since. Without a running stretch the run is still written and changed() emitted.
        m_run.banked += m_run.since->msecsTo(m_clock.now()) / 1000.0;
        m_run.since.reset();
    }
    write();
    schedule();
}

void TimerStore::reset()
{
    m_run.since.reset();
    m_run.banked = 0;
    write();
    schedule();
}

void TimerStore::choose(TimerRun::Mode mode)
{
    // Time already counted belongs to the current mode, so the mode can change only after a reset.
    if (!m_run.isReset())
        return;
    m_run.mode = mode;
    write();
}

void TimerStore::chooseMinutes(int minutes)
{
    if (!m_run.isReset() || minutes < 1)
        return;
    m_run.minutes = minutes;
    write();
}

void TimerStore::replan()
{
    const TimerRun::Pomodoro next = TimerRun::Pomodoro::saved(m_defaults);
    if (next == m_plan)
        return;
    // The run needs the old plan to find its present phase, so m_plan is replaced only afterwards.
    m_run.replan(m_plan, next, m_clock.now());
    m_plan = next;
    write();
    schedule();
}

// Stops every sleep before arming new ones, so it can be called repeatedly without leaving an
// outdated alert behind. A run that is not running ends up with nothing armed.
void TimerStore::schedule()
{
    m_finish->stop();
    for (ContinuousSleep *sleep : m_slots)
        sleep->stop();
    m_armed = 0;
    if (!m_run.isRunning())
        return;

    const QDateTime now = m_clock.now();
    struct Alert
    {
        double offset;
        QString title;
    };
    QList<Alert> alerts;
    switch (m_run.mode) {
    case TimerRun::Mode::Stopwatch:
        return;
    case TimerRun::Mode::Timer: {
        const QDateTime end = *m_run.end();
        // An end that passed while nothing watched is not announced again.
        if (end <= now)
            return;
        const QString name = QStringLiteral("%1 min timer").arg(m_run.minutes);
        alerts.append({now.msecsTo(end) / 1000.0, QStringLiteral("Time's up") + s_dot + name});
        // Filled in ahead of time; finishFired() passes it on unchanged when the countdown's sleep
        // elapses.
        m_job = Job{};
        m_job.id = JobID;
        m_job.title = name;
        m_job.detail = QStringLiteral("Time's up");
        m_job.state = JobState::Done;
        // Counted back from the end, so pauses are left out: a 5 minute timer ending at 12:05
        // reports 12:00, however long it was paused.
        m_job.started = end.addSecs(-qint64(m_run.minutes) * 60);
        m_job.ended = end;
        m_finish->start(milliseconds(now.msecsTo(end)));
        break;
    }
    case TimerRun::Mode::Pomodoro:
        for (const TimerRun::Change &change :
             TimerRun::pomodoroChanges(m_run.elapsed(now), SlotCount, m_plan)) {
            alerts.append(
                {change.offset,
                 change.focus
                     ? QStringLiteral("Pomodoro") + s_dot + QStringLiteral("back to focus")
                     : QStringLiteral("Pomodoro") + s_dot + QStringLiteral("time for a break")});
        }
        break;
    }
    for (int slot = 0; slot < alerts.size() && slot < SlotCount; ++slot) {
        m_titles[slot] = alerts[slot].title;
        // An alert waits at least one second, even if its change is only 200 ms away; m_finish
        // keeps the exact time.
        const double seconds = qMax(alerts[slot].offset, 1.0);
        m_slots[slot]->start(milliseconds(qint64(seconds * 1000.0)));
        // Ends as the number of armed slots, from which slotFired() tells the last one.
        m_armed = slot + 1;
    }
}

QList<TimerStore::Pending> TimerStore::pending() const
{
    QList<Pending> list;
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (m_slots[slot]->isActive())
            list.append({alertID(slot),
                         m_titles[slot],
                         duration_cast<milliseconds>(m_slots[slot]->remaining())});
    }
    return list;
}

void TimerStore::slotFired(int slot)
{
    // Posted before any rescheduling, because schedule() overwrites the titles.
    if (m_post)
        m_post(alertID(slot), m_titles[slot]);
    // A pomodoro never ends: once its last armed change is announced, arm
    // the next ones instead of falling silent after one cycle.
    if (m_run.mode == TimerRun::Mode::Pomodoro && m_run.isRunning() && slot == m_armed - 1)
        schedule();
}

void TimerStore::finishFired()
{
    if (m_onFinish)
        m_onFinish(m_job);
}
