#pragma once

#include "Core/Faces/FaceStore.h"
#include "Platform/DeskWindowing.h"
#include "UI/Display/MotionClock.h"

#include <QDateTime>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class AwakeState;
class BatterySource;
class Defaults;
class Clock;
class DisplayLimits;
class FocusHold;
class IdleTime;
class JobStore;
class QScreen;
class QTimer;
class ScreenLock;

// The one full-screen desk display: opens and closes its window, turns keys
// and pointer movement into face changes, controls and closing, locks on the
// way out when asked, and keeps a permanent display on its chosen screen.
// Holding the focus and the hours and battery limits have classes of their own.
class DisplayController final : public QObject
{
    Q_OBJECT

public:
    // Not owned; they outlive the controller. idle may be null.
    struct Services
    {
        AwakeState &awake;
        ScreenLock &lock;
        const BatterySource &battery;
        IdleTime *idle = nullptr;
        DeskWindowing &windowing;
        // Whether this application has the focus; empty asks Qt.
        std::function<bool()> applicationActive = {};
        // What the fades run on; empty is the steady clock.
        MotionClock motion = {};
    };
    // Builds what the window shows; the window becomes its parent.
    using Content = std::function<QWidget *(DisplayController &display, QWidget *window)>;

    // Whether ending locks the screen; Ask leaves it to locksWhenEnding.
    enum class Lock { Ask, Yes, No };
    // A permanent display stays on a spare screen, takes no keys and never locks.
    enum class Kind { Ordinary, Permanent };
    // A display that opened by itself closes on an early nudge of the pointer.
    enum class Start { ByUser, ByIdle };
    // Whether a key press is the server's repeat of a key held down.
    enum class KeyRepeat { No, Yes };

    static constexpr std::chrono::milliseconds CloseAfterLock{1000};
    static constexpr std::chrono::milliseconds FirstFrameWait{1000};

    DisplayController(JobStore &jobs,
                      Defaults &defaults,
                      Services services,
                      Content content,
                      const Clock &clock,
                      QObject *parent = nullptr);
    ~DisplayController() override;

    FaceStore &store() { return m_store; }
    JobStore &jobs() { return m_jobs; }
    Defaults &defaults() { return m_defaults; }

    bool controlsVisible() const { return m_controlsVisible; }
    qreal notchHeight() const { return 0; }
    // Present exactly while the display shows.
    QWidget *window() const { return m_window; }
    bool isPermanent() const { return m_isPermanent; }
    bool startedByIdle() const { return m_startedByIdle; }
    bool hiddenByUser() const { return m_hiddenByUser; }
    void setHiddenByUser(bool hidden) { m_hiddenByUser = hidden; }
    QDateTime shownAt() const { return m_shownAt; }

    // Told true after the display opens and false when it ends, while
    // isPermanent() still describes it.
    std::function<void(bool shown)> onShowingChanged;
    // Asked when a non-permanent display ends with no locking choice.
    std::function<bool(double secondsShown)> locksWhenEnding;
    // Told once the window's first frame is on the screen, for the work that
    // frame does not show; a window never painted tells it after FirstFrameWait.
    std::function<void()> onFirstFrame;
    // The display shows and its first frame was drawn.
    bool frameShown() const { return m_window && m_frameShown; }

    static QScreen *chosenScreen(const Defaults &defaults);
    static QScreen *targetScreen(const Defaults &defaults);
    static QScreen *permanentScreen(const Defaults &defaults);

    void show(Start start);
    void show(QScreen *screen, Kind kind, Start start);
    void dismiss(Lock lock);
    void syncPermanent(QScreen *screen);
    void refit(QScreen *screen);

    // Input of the display; true when the event is consumed.
    bool keyPressed(int qtKey, KeyRepeat repeat = KeyRepeat::No);
    bool pointerMoved(const QPointF &global);
    void showControlsForAWhile();

    // Another window took the focus: take it back once, then watch.
    void applicationResigned();
    FocusHold &focusHold() const { return *m_focus; }
    DisplayLimits &limits() const { return *m_limits; }

signals:
    void controlsVisibleChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stopWindowActivity();
    void noteFirstFrame(QWidget *window);
    void hideControls();
    void setControlsVisible(bool visible);
    void hidePointer();
    void showPointer();
    void screensChanged();
    void takeFocusBack();
    bool applicationActive() const;
    double idleSeconds() const;
    double secondsSince(const QDateTime &moment) const;
    void restorePrevious();
    static void closeLater(QWidget *window, std::chrono::milliseconds delay);
    static void closeAfterFade(QWidget *window);

    JobStore &m_jobs;
    Defaults &m_defaults;
    Services m_services;
    Content m_content;
    const Clock &m_clock;
    FaceStore m_store;

    QPointer<QWidget> m_window;
    QString m_screenName;
    QTimer *m_controlsTimer;
    FocusHold *m_focus;
    DisplayLimits *m_limits;
    std::optional<DeskWindowing::WindowID> m_previousWindow;
    QDateTime m_shownAt;
    QPoint m_pointerAtShow;
    // Where the pointer was last seen to move to, to tell a movement from a
    // report of the place it already had.
    QPointF m_pointerAt;
    // The last key released and the window system's time of it.
    std::optional<std::pair<int, quint64>> m_lastRelease;
    bool m_controlsVisible = false;
    bool m_startedByIdle = false;
    bool m_isPermanent = false;
    bool m_hiddenByUser = false;
    bool m_monitoring = false;
    bool m_frameShown = false;
    bool m_pointerHidden = false;
    bool m_holdingAwake = false;
};
