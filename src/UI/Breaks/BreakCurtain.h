#pragma once

#include "Core/Breaks/BreakKind.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class BreakController;
class Clock;
class CurtainPanel;
class QScreen;
class QTimer;

// The full-screen panels of a rest: one on every screen but the desk screen,
// the scene's content on the pointer's screen. It holds the keyboard for the
// length of the break: Escape asks the scheduler to skip, every other key is
// swallowed.
class BreakCurtain final : public QObject
{
    Q_OBJECT

public:
    static constexpr int FadeInMs = 800;
    static constexpr int FadeOutMs = 400;
    static constexpr int HoldKeysMs = 500;
    // Never hold the keyboard longer than this past the break's end.
    static constexpr int WatchdogMs = 5000;

    explicit BreakCurtain(const Clock &clock, QObject *parent = nullptr);
    ~BreakCurtain() override;

    void show(BreakController &controller,
              BreakKind kind,
              const QDateTime &ends,
              double length,
              QScreen *skipping);
    void close();

    bool isShowing() const { return !m_panels.isEmpty(); }
    // The panels shown, the primary first.
    QList<QWidget *> panels() const;

    // Whether the desktop asks for less motion, read as each rest starts;
    // none means motion on.
    std::function<bool()> reduceMotion;

private:
    void holdKeys();

    const Clock &m_clock;
    QList<QPointer<CurtainPanel>> m_panels;
    QPointer<CurtainPanel> m_primary;
    QTimer *m_keyTimer;
    QTimer *m_watchdog;
};
