#pragma once

#include <QDateTime>
#include <QObject>

class Clock;
class QTimer;

// Fires at each turn of the second or the minute. Every interval is measured
// afresh from the wall clock, so drift, a changed clock or a resume from
// sleep never leave the timer off the boundary for more than one turn.
class BoundaryTimer final : public QObject
{
    Q_OBJECT

public:
    enum class Unit { Second, Minute };

    // The clock is not owned and outlives the timer.
    explicit BoundaryTimer(Clock &clock, Unit unit = Unit::Minute, QObject *parent = nullptr);
    ~BoundaryTimer() override;

    void setUnit(Unit unit);
    Unit unit() const { return m_unit; }

    void start();
    void stop();
    bool isActive() const;
    // Measures again from the wall clock, as after a resume from sleep,
    // and reports a turn that passed meanwhile.
    void rearm();
    // Every running timer of the process, for the resume watcher: timers
    // count on the monotonic clock, which stands still during suspend.
    static void rearmAll();

    // The boundary the timer waits for.
    QDateTime target() const { return m_target; }

    // The first boundary strictly after the moment.
    static QDateTime nextBoundary(const QDateTime &moment, Unit unit);

signals:
    void boundary();

private:
    void onTimeout();
    void schedule();

    Clock &m_clock;
    Unit m_unit;
    QTimer *m_timer;
    QDateTime m_target;
};
