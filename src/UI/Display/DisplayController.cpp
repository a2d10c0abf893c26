/*
 * Opens a full-screen window for the desk display, handles input while it shows and takes it down
 * again. show() picks a permanent or an ordinary screen, fills in the state that the content and
 * the event filter read, then maps the window; dismiss() forgets the window first and locks or
 * fades afterwards. m_window doubles as the sign that a display is showing, and m_isPermanent
 * keeps keys, pointer movement and loss of focus from ending a permanent one. Changes of screens
 * or settings arrive through syncPermanent() and refit().
 */
#include "UI/Display/DisplayController.h"

#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Time/Clock.h"
#include "Core/Triggers/KeyCodes.h"
#include "Platform/AwakeState.h"
#include "Platform/IdleTime.h"
#include "Platform/ScreenLock.h"
#include "UI/Display/ConnectedScreens.h"
#include "UI/Display/DisplayLimits.h"
#include "UI/Display/DisplayRules.h"
#include "UI/Display/DisplayVeil.h"
#include "UI/Display/FocusHold.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineF>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

Q_LOGGING_CATEGORY(lcDisplay, "velmarch.display", QtInfoMsg)

using namespace std::chrono;

namespace {

const QString s_reason = QStringLiteral("Desk display is showing");

} // namespace

DisplayController::DisplayController(JobStore &jobs,
                                     Defaults &defaults,
                                     Services services,
                                     Content content,
                                     const Clock &clock,
                                     QObject *parent)
    : QObject(parent)
    , m_jobs(jobs)
    , m_defaults(defaults)
    , m_services(std::move(services))
    , m_content(std::move(content))
    , m_clock(clock)
    , m_store(defaults)
    , m_controlsTimer(new QTimer(this))
    , m_focus(new FocusHold({[this] { return applicationActive(); },
                             [this] { return m_services.lock.isLocked(); },
                             [this] { return idleSeconds(); }},
                            m_clock,
                            this))
    , m_limits(new DisplayLimits(m_defaults, m_services.battery, m_clock, this))
{
    m_controlsTimer->setSingleShot(true);
    m_controlsTimer->setInterval(DisplayRules::ControlsFor);
    connect(m_controlsTimer, &QTimer::timeout, this, &DisplayController::hideControls);
    connect(m_focus, &FocusHold::takeBack, this, &DisplayController::takeFocusBack);
    // The user going elsewhere may call for a lock, while a screen that is already locked needs
    // none.
    connect(m_focus, &FocusHold::userLeft, this, [this] { dismiss(Lock::Ask); });
    connect(m_focus, &FocusHold::screenLocked, this, [this] { dismiss(Lock::No); });
    connect(m_limits, &DisplayLimits::reached, this, [this] { dismiss(Lock::Ask); });

    // Done before defaultsChanged is connected below, so a selection rewritten here does not open
    // or close a display during construction.
    DeskScreen::migrateSelection(m_defaults, ConnectedScreens::now().deskScreens());

    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (app) {
        connect(app, &QGuiApplication::screenAdded, this, &DisplayController::screensChanged);
        connect(app, &QGuiApplication::screenRemoved, this, [this] {
            // The screen is still listed while this signal runs.
            QTimer::singleShot(0, this, &DisplayController::screensChanged);
        });
        connect(app,
                &QGuiApplication::applicationStateChanged,
                this,
                [this](Qt::ApplicationState state) {
                    if (state != Qt::ApplicationActive)
                        applicationResigned();
                });
    }
    // This runs on every settings change, related or not, so syncPermanent() has to cope with
    // nothing having changed: refit() then leaves the geometry alone.
    connect(&m_defaults, &Defaults::defaultsChanged, this, [this] {
        syncPermanent(permanentScreen(m_defaults));
    });
    connect(&m_services.lock, &ScreenLock::didLock, this, [this] {
        if (m_window && !m_isPermanent)
            dismiss(Lock::No);
    });
    connect(&m_store, &FaceStore::changed, this, [this] {
        if (m_window)
            qCInfo(lcDisplay).noquote() << "display face" << storedName(m_store.currentFace());
    });
}

DisplayController::~DisplayController()
{
    // The window has no parent to delete it. Its activity stops first, so that the override
    // cursor, the awake hold and the event filter do not outlast it.
    if (m_window) {
        stopWindowActivity();
        delete m_window;
    }
}

QScreen *DisplayController::chosenScreen(const Defaults &defaults)
{
    return ConnectedScreens::now().chosen(defaults);
}

QScreen *DisplayController::targetScreen(const Defaults &defaults)
{
    return ConnectedScreens::now().target(defaults);
}

QScreen *DisplayController::permanentScreen(const Defaults &defaults)
{
    return ConnectedScreens::now().permanent(defaults);
}

void DisplayController::show(Start start)
{
    // A permanent screen wins over the ordinary target, and the given start is then ignored. With
    // neither screen, nothing opens.
    if (QScreen *screen = permanentScreen(m_defaults))
        show(screen, Kind::Permanent, Start::ByUser);
    else if (QScreen *target = targetScreen(m_defaults))
        show(target, Kind::Ordinary, start);
}

void DisplayController::show(QScreen *screen, Kind kind, Start start)
{
    // One display at a time: a call while one is open changes nothing.
    if (m_window || !screen)
        return;
    const bool permanent = kind == Kind::Permanent;

    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (permanent)
        flags |= Qt::WindowDoesNotAcceptFocus;
    auto *window = new QWidget(nullptr, flags);
    window->setWindowTitle(QStringLiteral("Velmarch Desk Display"));
    window->setAttribute(Qt::WA_ShowWithoutActivating, permanent);
    // close() alone must not free the window, since the closing paths here delete it themselves.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::black);
    window->setPalette(palette);
    window->setMouseTracking(true);
    m_window = window;
    m_screenName = screen->name();
    m_shownAt = m_clock.now();
    m_startedByIdle = start == Start::ByIdle && !permanent;
    // Two positions are kept: m_pointerAtShow stays fixed and measures the travel since opening,
    // while m_pointerAt follows each movement to filter out reports without one.
    m_pointerAtShow = QCursor::pos();
    m_pointerAt = m_pointerAtShow;
    m_isPermanent = permanent;
    // Opening a display by any path ends the user's hiding of the permanent one.
    m_hiddenByUser = false;
    // Read before the new window maps and becomes the active one, so that restorePrevious() can
    // give the focus back. A permanent display takes no focus and has nothing to return.
    if (!permanent)
        m_previousWindow = m_services.windowing.activeWindow();
    // The content reads what kind of display it is in.
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_content) {
        if (QWidget *content = m_content(*this, window))
            layout->addWidget(content);
    }
    // Without a window manager full screen means nothing: the geometry does it.
    window->setScreen(screen);
    window->setGeometry(screen->geometry());
    auto *veil = new DisplayVeil(m_services.motion, window);
    // winId() creates the native window if there is none yet, so it can be prepared before it is
    // shown.
    m_services.windowing.prepare(DeskWindowing::WindowID(window->winId()));

    // Hidden before the window maps, the pointer takes the blank cursor
    // alone, without the theme's arrow first.
    if (!permanent)
        hidePointer();
    // Watching before the window maps, so that its first paint is seen.
    m_frameShown = false;
    QCoreApplication::instance()->installEventFilter(this);
    m_monitoring = true;
    // A fallback: if no paint is seen within FirstFrameWait, the first frame is reported anyway.
    // With the window as context, the timer is dropped when the window is destroyed.
    QTimer::singleShot(FirstFrameWait, window, [this, window] { noteFirstFrame(window); });
    window->showFullScreen();
    window->setGeometry(screen->geometry());
    QString how = permanent ? QStringLiteral(", permanent") : QString();
    if (m_startedByIdle)
        how += QStringLiteral(", by idle");
    qCInfo(lcDisplay).noquote() << "display opened on" << storedName(m_store.currentFace()) + how;

    if (onShowingChanged)
        onShowingChanged(true);
    setControlsVisible(false);
    veil->fadeIn();

    // A permanent display stops here: it keeps no screen awake, has no limits and does not take
    // the focus.
    if (permanent) {
        window->raise();
        return;
    }
    m_services.awake.holdDisplayAwake(s_reason);
    // Remembers that a hold is out, so that stopWindowActivity() releases it exactly once.
    m_holdingAwake = true;
    window->raise();
    window->activateWindow();
    m_services.windowing.bringForward(DeskWindowing::WindowID(window->winId()));
    m_limits->start(m_shownAt);
    // Should starting the limits end the display at once, there is no window left to hold the
    // focus for.
    if (m_window)
        m_focus->hold();
}

void DisplayController::dismiss(Lock lock)
{
    if (!m_window)
        return;
    QPointer<QWidget> window = m_window;
    // Cleared before any callback runs, so that a call coming back in, such as a second dismiss(),
    // finds no display and returns. The local pointer keeps the window for the closing steps
    // below.
    m_window = nullptr;
    qCInfo(lcDisplay).noquote() << "display closed";

    if (onShowingChanged)
        onShowingChanged(false);
    const bool wasPermanent = std::exchange(m_isPermanent, false);
    stopWindowActivity();

    const double shown = secondsSince(m_shownAt);
    // A permanent display never locks. Ask leaves the choice to locksWhenEnding, given the seconds
    // shown, and counts as no when that callback is not set; Yes locks without asking.
    const bool locks = !wasPermanent
                       && (lock == Lock::Ask ? locksWhenEnding && locksWhenEnding(shown)
                                             : lock == Lock::Yes);
    if (locks) {
        qCInfo(lcDisplay).noquote() << "locking the screen";
        m_services.lock.lockNow();
        // The window stays up for CloseAfterLock instead of fading, so it still covers the desktop
        // while the lock comes up.
        closeLater(window, CloseAfterLock);
    } else {
        closeAfterFade(window);
    }
    restorePrevious();
}

void DisplayController::restorePrevious()
{
    // If the user has already moved on to another application, activating the earlier window would
    // pull the focus away from it. The remembered window is forgotten either way.
    if (m_previousWindow && applicationActive())
        m_services.windowing.activate(*m_previousWindow);
    m_previousWindow.reset();
}

void DisplayController::closeLater(QWidget *window, milliseconds delay)
{
    if (!window)
        return;
    // The window is also the timer's context, so nothing fires if it is deleted sooner.
    QTimer::singleShot(delay, window, [window] {
        window->close();
        window->deleteLater();
    });
}

void DisplayController::closeAfterFade(QWidget *window)
{
    if (!window)
        return;
    auto *veil = window->findChild<DisplayVeil *>(QString(), Qt::FindDirectChildrenOnly);
    if (!veil) {
        closeLater(window, DisplayVeil::FadeOut);
        return;
    }
    // Connected before the fade starts, so that a fade ending at once is still heard.
    connect(veil, &DisplayVeil::finished, window, [window] {
        window->close();
        window->deleteLater();
    });
    veil->fadeOut();
}

void DisplayController::noteFirstFrame(QWidget *window)
{
    // The paint and the fallback timer both lead here. The first one reports, and a window that is
    // no longer the current one is ignored.
    if (window != m_window || m_frameShown)
        return;
    m_frameShown = true;
    if (onFirstFrame)
        onFirstFrame();
}

void DisplayController::stopWindowActivity()
{
    // Undoes what show() set up for either kind of display. The flags make it fit both: a
    // permanent display never held the screen awake and so releases nothing.
    if (m_monitoring) {
        QCoreApplication::instance()->removeEventFilter(this);
        m_monitoring = false;
    }
    if (m_holdingAwake) {
        m_services.awake.releaseDisplayAwake();
        m_holdingAwake = false;
    }
    m_controlsTimer->stop();
    m_limits->stop();
    m_focus->stop();
    setControlsVisible(false);
    showPointer();
}

void DisplayController::syncPermanent(QScreen *screen)
{
    // With no permanent screen left, the hiding is forgotten and a permanent display closes, while
    // an ordinary one stays open.
    if (!screen) {
        m_hiddenByUser = false;
        if (m_window && m_isPermanent)
            dismiss(Lock::Ask);
        return;
    }
    if (m_window && m_isPermanent) {
        refit(screen);
        return;
    }
    // Once hidden by the user, the permanent display stays away until its screen is no longer
    // wanted or show() opens a display.
    if (m_hiddenByUser)
        return;
    if (m_window) {
        // Replaced in place: no end is reported, so no summary and no lock.
        QPointer<QWidget> window = m_window;
        // Same order as in dismiss(): the window is forgotten before its activity stops, so
        // handlers run by the signals see no display.
        m_window = nullptr;
        stopWindowActivity();
        m_isPermanent = false;
        // Deleted at once, without a fade, because show() refuses to open while m_window is set
        // and the new window follows directly.
        delete window;
        restorePrevious();
    }
    show(screen, Kind::Permanent, Start::ByUser);
}

void DisplayController::refit(QScreen *screen)
{
    if (!m_window)
        return;
    // The search goes from the given screen to the chosen one, then to the one whose name was
    // remembered. The first screen serves only when no name was remembered. So a display opened on
    // screen A closes when only B is left and chosenScreen() finds nothing.
    if (!screen)
        screen = chosenScreen(m_defaults);
    if (!screen) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        for (QScreen *candidate : screens) {
            if (candidate->name() == m_screenName) {
                screen = candidate;
                break;
            }
        }
        if (!screen && m_screenName.isEmpty() && !screens.isEmpty())
            screen = screens.constFirst();
    }
    if (!screen) {
        dismiss(Lock::Ask);
        return;
    }
    m_screenName = screen->name();
    // An unchanged geometry skips the move, which keeps the frequent calls from settings changes
    // from disturbing the window.
    if (m_window->geometry() != screen->geometry()) {
        m_window->setScreen(screen);
        m_window->setGeometry(screen->geometry());
        m_window->update();
    }
}

void DisplayController::screensChanged()
{
    const ConnectedScreens screens = ConnectedScreens::now();
    // The selection is brought up to date before permanent() reads it, both from the same snapshot
    // of screens.
    DeskScreen::migrateSelection(m_defaults, screens.deskScreens());
    syncPermanent(screens.permanent(m_defaults));
    // Null makes refit() look for the screen of an ordinary display anew.
    if (m_window && !m_isPermanent)
        refit(nullptr);
}

bool DisplayController::keyPressed(int qtKey, KeyRepeat repeat)
{
    // The result goes back through eventFilter(): false lets the key travel on, true swallows it.
    if (!m_window || m_isPermanent)
        return false;
    // A key the platform could not name counts as a modifier too.
    if (qtKey == Qt::Key_unknown || KeyCodes::isModifier(qtKey))
        return false;
    switch (DisplayRules::keyPressed(qtKey)) {
    case DisplayRules::KeyAction::PreviousFace:
        m_store.move(-1);
        break;
    case DisplayRules::KeyAction::NextFace:
        m_store.move(+1);
        break;
    case DisplayRules::KeyAction::NextLook:
        m_store.cycleStyle(+1);
        break;
    case DisplayRules::KeyAction::PreviousLook:
        m_store.cycleStyle(-1);
        break;
    case DisplayRules::KeyAction::Close:
        // A key held down since before the display opened, such as the hot
        // key's letter, repeats into it: only a fresh press closes it.
        if (repeat == KeyRepeat::No)
            dismiss(Lock::Ask);
        break;
    }
    // A repeated closing key is swallowed too, though it did nothing.
    return true;
}

bool DisplayController::pointerMoved(const QPointF &global)
{
    if (!m_window)
        return false;
    // A press comes with a motion report at its own place though nothing
    // moved; taken as movement, it would show the controls under the click
    // that meant to end the display. Within a pixel is the same place: the
    // place at opening is whole pixels, events may carry fractions.
    const QPointF step = global - m_pointerAt;
    // m_pointerAt stays put for such small steps, so slow movement adds up. From 100, a report at
    // 100.6 is ignored, and the next at 101.2 is 1.2 away and counts.
    if (qAbs(step.x()) < 1 && qAbs(step.y()) < 1)
        return false;
    m_pointerAt = global;
    if (!m_isPermanent) {
        // Measured from the place at opening, not from the last report, so many small movements
        // can add up to a closing one.
        const qreal distance = QLineF(m_pointerAtShow, global).length();
        if (DisplayRules::pointerMoved(m_startedByIdle, secondsSince(m_shownAt), distance)
            == DisplayRules::PointerAction::Close) {
            dismiss(Lock::Ask);
            return true;
        }
    }
    showControlsForAWhile();
    return false;
}

void DisplayController::showControlsForAWhile()
{
    setControlsVisible(true);
    showPointer();
    // Starting a running timer restarts it, so the controls go ControlsFor after the last
    // movement, not after the first.
    m_controlsTimer->start();
}

void DisplayController::hideControls()
{
    if (!m_window)
        return;
    setControlsVisible(false);
    // As in show(), the pointer is left visible over a permanent display.
    if (!m_isPermanent)
        hidePointer();
}

void DisplayController::setControlsVisible(bool visible)
{
    if (m_controlsVisible == visible)
        return;
    m_controlsVisible = visible;
    emit controlsVisibleChanged();
}

void DisplayController::hidePointer()
{
    // Qt stacks override cursors, so the flag keeps it to one push here and one matching pop in
    // showPointer().
    if (m_pointerHidden)
        return;
    m_pointerHidden = true;
    QGuiApplication::setOverrideCursor(Qt::BlankCursor);
}

void DisplayController::showPointer()
{
    if (!m_pointerHidden)
        return;
    m_pointerHidden = false;
    QGuiApplication::restoreOverrideCursor();
}

void DisplayController::takeFocusBack()
{
    if (!m_window)
        return;
    m_window->raise();
    m_window->activateWindow();
    m_services.windowing.bringForward(DeskWindowing::WindowID(m_window->winId()));
}

void DisplayController::applicationResigned()
{
    // A permanent display does not hold the focus, so the application losing it means nothing
    // there.
    if (!m_window || m_isPermanent)
        return;
    m_focus->applicationResigned();
}

bool DisplayController::applicationActive() const
{
    // A function given in the services takes the place of Qt's own answer.
    if (m_services.applicationActive)
        return m_services.applicationActive();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

double DisplayController::idleSeconds() const
{
    return ::idleSeconds(m_services.idle);
}

double DisplayController::secondsSince(const QDateTime &moment) const
{
    // Fractions are kept, so 1500 ms gives 1.5. A clock set back since then gives a negative
    // number.
    return double(moment.msecsTo(m_clock.now())) / 1000.0;
}

bool DisplayController::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the application and sees the events of every object in it; with no
    // display open they all pass.
    if (!m_window)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The X server repeats a held key as a release and a press at one
        // moment; Qt tells so only when it had already read the press, which
        // on a busy machine it may not have.
        const bool repeat = key->isAutoRepeat()
                            || m_lastRelease == std::pair(key->key(), key->timestamp());
        // With a release of the same key stamped 5000, a press at 5000 counts as a repeat and a
        // press at 5120 as a fresh one.
        return keyPressed(key->key(), repeat ? KeyRepeat::Yes : KeyRepeat::No);
    }
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A release Qt already marks as a repeat needs no record, since its press is expected to
        // carry the same mark.
        if (!key->isAutoRepeat())
            m_lastRelease = std::pair(key->key(), key->timestamp());
        return false;
    }
    case QEvent::MouseMove:
        // The window sees every movement, tracked child widget or not.
        if (watched != m_window->windowHandle())
            return false;
        // True comes back only when the movement closed the display; other movements still reach
        // the window.
        return pointerMoved(static_cast<QMouseEvent *>(event)->globalPosition());
    case QEvent::Paint:
        // Queued, this runs once the painted frame has been flushed.
        if (!m_frameShown && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window)
            QTimer::singleShot(0, m_window, [this, window = m_window] { noteFirstFrame(window); });
        return false;
    default:
        return false;
    }
}
