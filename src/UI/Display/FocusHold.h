#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>

class Clock;
class QTimer;

// Keeps the keyboard focus on the display while it shows: when another window
// takes it, takes it back once, then watches until the user types or clicks
// elsewhere or the screen locks.
class FocusHold final : public QObject
{
    Q_OBJECT

public:
    struct Probes
    {
        std::function<bool()> applicationActive;
        std::function<bool()> screenLocked;
        // Since the last input of any kind; 0 when unknown.
        std::function<double()> idleSeconds;
    };

    FocusHold(Probes probes, const Clock &clock, QObject *parent = nullptr);

    // Watches from now on: the first look comes FocusFirstCheck later.
    void hold();
    void stop();
    bool isHolding() const { return m_holding; }
    // One look; the timer calls it, tests call it by hand.
    void check();
    // The application stopped being the active one.
    void applicationResigned();

signals:
    void takeBack();
    // The user works elsewhere: the display ends and the lock rule decides.
    void userLeft();
    // The screen locked under the display: it ends without locking again.
    void screenLocked();

private:
    Probes m_probes;
    const Clock &m_clock;
    QTimer *m_timer;
    QDateTime m_stolenAt;
    bool m_holding = false;
};
