/*
 * Checks the life of the display window from show() to dismiss(): what opens it, which input ends
 * it, when the screen gets locked, and how the veil fades. The rig runs on two separate times, a
 * wall clock for durations such as hours shown and a motion time for the fade, so a test can move
 * one without the other. Limits, focus and fade are driven by calling their check() or step()
 * directly after moving the time. Once dismissed, window() is null at once, although the old
 * widget may stay on screen until its fade ends.
 */
#include "UI/Display/DisplayController.h"

#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Support/Fakes/FakeAwakeState.h"
#include "Support/Fakes/FakeBatterySource.h"
#include "Support/Fakes/FakeDeskWindowing.h"
#include "Support/Fakes/FakeIdleTime.h"
#include "Support/Fakes/FakeScreenLock.h"
#include "Support/ManualClock.h"
#include "Support/QtPrinters.h"
#include "UI/Display/DisplayLimits.h"
#include "UI/Display/DisplayVeil.h"
#include "UI/Display/FocusHold.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointF>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QWidget>

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

using Lock = DisplayController::Lock;
using Kind = DisplayController::Kind;
using Start = DisplayController::Start;

// The services are declared before the display that is built from them, so they outlive it. The
// functions handed over capture this and read active and motionNow afresh at each call.
struct Rig
{
    QTemporaryDir folder;
    Defaults defaults{folder.path()};
    JobStore jobs;
    FakeAwakeState awake;
    FakeScreenLock lock;
    FakeBatterySource battery;
    FakeIdleTime idle;
    FakeDeskWindowing windowing;
    bool active = true;
    ManualClock clock{QDateTime(QDate(2024, 3, 1), QTime(9, 0), QTimeZone::utc())};
    // Starts well away from zero, so that a time that was never set cannot pass for the present.
    MotionTime motionNow = MotionTime{} + hours(1000);
    DisplayController display{jobs,
                              defaults,
                              {awake,
                               lock,
                               battery,
                               &idle,
                               windowing,
                               [this] { return active; },
                               [this] { return motionNow; }},
                              [](DisplayController &, QWidget *window) {
                                  return new QWidget(window);
                              },
                              clock};
    QList<std::pair<bool, bool>> reports; // shown, isPermanent at the time
    QList<double> askedToLock;
    bool lockAnswer = false;

    Rig()
    {
        display.onShowingChanged = [this](bool shown) {
            reports.append({shown, display.isPermanent()});
            // Checked inside the callback: window() must already agree with what is being
            // reported, at opening and at ending.
            EXPECT_EQ(display.window() != nullptr, shown);
        };
        // The rule that decides whether ending also locks. It records the seconds it was given and
        // answers what the test has set.
        display.locksWhenEnding = [this](double seconds) {
            askedToLock.append(seconds);
            return lockAnswer;
        };
    }
    // Ends a display left open while the members its callbacks use are still there.
    ~Rig() { display.dismiss(Lock::No); }

    // Moves the wall clock only. Fades stand still until motionNow is changed.
    void advance(int seconds) { clock.advance(qint64(seconds) * 1000); }
    QScreen *screen() const { return QGuiApplication::primaryScreen(); }
};

struct PaintCount final : QObject
{
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The comparison counts as 1 for a paint event and 0 for any other.
        count += event->type() == QEvent::Paint;
        // False lets the event go on to its receiver. The filter only looks.
        return false;
    }
};

} // namespace

TEST(DisplayController, opensOverTheWholeScreenAndReportsOpeningAndEnding)
{
    Rig rig;
    rig.display.show(Start::ByUser);
    QWidget *window = rig.display.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->geometry(), rig.screen()->geometry());
    // Prepared exactly once, with the id of the very window that is shown.
    EXPECT_EQ(rig.windowing.prepared, QList<quint32>{quint32(window->winId())});
    EXPECT_TRUE(rig.awake.holding);
    EXPECT_EQ(rig.reports, (QList<std::pair<bool, bool>>{{true, false}}));

    rig.display.show(Start::ByIdle);
    EXPECT_EQ(rig.display.window(), window) << "a second show does nothing";

    rig.display.dismiss(Lock::No);
    EXPECT_EQ(rig.display.window(), nullptr);
    EXPECT_FALSE(rig.awake.holding);
    EXPECT_EQ(rig.reports, (QList<std::pair<bool, bool>>{{true, false}, {false, false}}));
    EXPECT_EQ(rig.lock.lockRequests, 0);
}

TEST(DisplayController, tellsOnceWhenItsFirstFrameIsDrawn)
{
    Rig rig;
    PaintCount paints;
    // Installed on the application, the filter sees the events of all its objects, so it needs no
    // window to exist yet.
    qApp->installEventFilter(&paints);
    int told = 0;
    int paintsBefore = 0;
    rig.display.onFirstFrame = [&] {
        ++told;
        paintsBefore = paints.count;
    };
    rig.display.show(Start::ByUser);
    EXPECT_EQ(told, 0) << "not before the window paints";
    EXPECT_FALSE(rig.display.frameShown());
    // Paint events need a running event loop, which this wait provides.
    ASSERT_TRUE(QTest::qWaitFor([&] { return told > 0; }));
    EXPECT_TRUE(rig.display.frameShown());
    EXPECT_GT(paintsBefore, 0);
    rig.display.window()->repaint();
    QTest::qWait(20);
    EXPECT_EQ(told, 1) << "later frames tell nothing";

    rig.display.dismiss(Lock::No);
    EXPECT_FALSE(rig.display.frameShown());
    rig.display.show(Start::ByUser);
    // Closed before the event loop could draw it, so the pending message must be dropped along
    // with the window.
    rig.display.dismiss(Lock::No);
    QTest::qWait(20);
    EXPECT_EQ(told, 1) << "a display gone before its frame tells nothing";
    rig.display.show(Start::ByUser);
    EXPECT_TRUE(QTest::qWaitFor([&] { return told == 2; })) << "each opening tells again";
}

TEST(DisplayController, keysMoveFacesAndAnyOtherKeyCloses)
{
    Rig rig;
    rig.display.show(Start::ByUser);
    // Both steps are measured from here, so the test does not depend on which face the settings
    // start with.
    const int first = rig.display.store().index();
    EXPECT_TRUE(rig.display.keyPressed(Qt::Key_Right));
    EXPECT_EQ(rig.display.store().index(), first + 1);
    EXPECT_TRUE(rig.display.keyPressed(Qt::Key_Left));
    EXPECT_EQ(rig.display.store().index(), first);
    EXPECT_FALSE(rig.display.keyPressed(Qt::Key_Shift)) << "a modifier alone does nothing";
    EXPECT_NE(rig.display.window(), nullptr);
    // The return value says that the key was taken, not that the display closed: a repeat is
    // swallowed and changes nothing.
    EXPECT_TRUE(rig.display.keyPressed(Qt::Key_D, DisplayController::KeyRepeat::Yes));
    EXPECT_NE(rig.display.window(), nullptr) << "a key held from before only repeats";
    EXPECT_TRUE(rig.display.keyPressed(Qt::Key_Space));
    EXPECT_EQ(rig.display.window(), nullptr);
    EXPECT_FALSE(rig.display.keyPressed(Qt::Key_Right)) << "closed: keys pass on";
}

// The X server repeats a held key as a release and a press at one moment.
// Where Qt has not read the press yet it calls neither a repeat; the display
// still tells them by their times.
TEST(DisplayController, aRepeatAtTheMomentOfItsReleaseDoesNotClose)
{
    Rig rig;
    rig.display.show(Start::ByUser);
    // Sent straight to the window with chosen times, because real key events would carry times the
    // test cannot set.
    const auto send = [&](QEvent::Type type, quint64 time) {
        QKeyEvent key(type, Qt::Key_D, Qt::NoModifier, QStringLiteral("d"));
        key.setTimestamp(time);
        QCoreApplication::sendEvent(rig.display.window(), &key);
    };
    send(QEvent::KeyRelease, 1000);
    send(QEvent::KeyPress, 1000);
    EXPECT_NE(rig.display.window(), nullptr) << "a repeat";
    // The press follows its release by 160 ms, so the key really was let go in between.
    send(QEvent::KeyRelease, 1040);
    send(QEvent::KeyPress, 1200);
    EXPECT_EQ(rig.display.window(), nullptr) << "a fresh press";
}

// The pointer ends only a display that opened by idling, and only while it is fresh. At 9 s a
// distance of 5 pixels closes it, at 2 s a distance of 3 does not, and at 11 s not even 500 do.
TEST(DisplayController, pointerClosesAnIdleStartOnlyEarlyAndFar)
{
    Rig rig;
    rig.display.show(rig.screen(), Kind::Ordinary, Start::ByIdle);
    const QPoint start = QCursor::pos();
    rig.advance(2);
    EXPECT_FALSE(rig.display.pointerMoved(start + QPoint(3, 0)));
    EXPECT_TRUE(rig.display.controlsVisible());
    rig.advance(7);
    // Only 2 pixels beyond the last report, so the distance is not taken from a single step.
    EXPECT_TRUE(rig.display.pointerMoved(start + QPoint(5, 0)));
    EXPECT_EQ(rig.display.window(), nullptr);

    rig.display.show(rig.screen(), Kind::Ordinary, Start::ByIdle);
    rig.advance(11);
    EXPECT_FALSE(rig.display.pointerMoved(QCursor::pos() + QPoint(500, 0)));
    EXPECT_NE(rig.display.window(), nullptr);
}

// A press with no movement before it comes with a report of the pointer's
// place: that shows nothing, so the click ends the display instead of
// reaching a hidden control. Only a movement of a pixel or more shows them.
TEST(DisplayController, onlyAMovementShowsTheControls)
{
    Rig rig;
    rig.display.show(rig.screen(), Kind::Ordinary, Start::ByUser);
    const QPointF start = QCursor::pos();
    EXPECT_FALSE(rig.display.pointerMoved(start));
    EXPECT_FALSE(rig.display.pointerMoved(start + QPointF(0.6, -0.4))) << "a fraction of a pixel";
    EXPECT_FALSE(rig.display.controlsVisible());

    // One whole pixel from the start is enough. The earlier fraction stayed below that.
    const QPointF moved = start + QPointF(1, 0);
    EXPECT_FALSE(rig.display.pointerMoved(moved));
    EXPECT_TRUE(rig.display.controlsVisible());
    // Resting there until the controls hide, a click in place shows nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.display.controlsVisible(); }, 10000));
    // The same place as the last report, so this is no movement and the hidden controls stay
    // hidden.
    rig.display.pointerMoved(moved);
    EXPECT_FALSE(rig.display.controlsVisible());
}

TEST(DisplayController, lockingOnTheWayOut)
{
    struct Case
    {
        const char *name;
        Lock locking;
        bool answer;
        bool locks;
        // Whether the rule is asked at all. Only Lock::Ask does so. In the first two cases its
        // answer is set to the opposite of the result, to show that it has no say.
        bool asks;
    };
    const Case cases[] = {
        {"yes locks", Lock::Yes, false, true, false},
        {"no never locks", Lock::No, true, false, false},
        {"ask: the rule says yes", Lock::Ask, true, true, true},
        {"ask: the rule says no", Lock::Ask, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.lockAnswer = c.answer;
        rig.display.show(Start::ByUser);
        // The display has been up for 360 s, and this is the number the rule must receive.
        rig.advance(360);
        rig.display.dismiss(c.locking);
        EXPECT_EQ(rig.lock.lockRequests, c.locks ? 1 : 0);
        EXPECT_EQ(rig.askedToLock, c.asks ? QList<double>{360} : QList<double>{});
    }
}

TEST(DisplayController, fadesInAndClosesOnlyAfterFadingOut)
{
    Rig rig;
    rig.display.show(Start::ByUser);
    // A QPointer turns null when the widget is deleted, which is how the end of the test sees that
    // the old window is gone.
    QPointer<QWidget> window = rig.display.window();
    ASSERT_NE(window, nullptr);
    DisplayVeil *veil = window->findChild<DisplayVeil *>();
    ASSERT_NE(veil, nullptr);
    EXPECT_TRUE(veil->isRunning());
    EXPECT_DOUBLE_EQ(veil->opacity(), 1.0) << "opens black";
    EXPECT_EQ(veil->geometry(), window->rect());
    EXPECT_TRUE(veil->testAttribute(Qt::WA_OpaquePaintEvent)) << "nothing under it is drawn";

    // These 200 ms pass before anything is painted and must not count, or a slow opening would eat
    // up the fade.
    rig.motionNow += milliseconds(200);
    veil->step();
    EXPECT_DOUBLE_EQ(veil->opacity(), 1.0) << "the fade is timed from the first frame";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The first paint starts the timing. From here 200 ms is midway and 400 ms is the end of the
    // fade.
    veil->repaint();
    rig.motionNow += milliseconds(200);
    veil->step();
    EXPECT_GT(veil->opacity(), 0.1);
    EXPECT_LT(veil->opacity(), 0.9);
    EXPECT_FALSE(veil->testAttribute(Qt::WA_OpaquePaintEvent)) << "the face shows through";
    rig.motionNow += milliseconds(200);
    veil->step();
    EXPECT_DOUBLE_EQ(veil->opacity(), 0.0);
    EXPECT_FALSE(veil->isRunning()) << "no frames once faded in";
    EXPECT_TRUE(veil->isHidden());

    rig.display.dismiss(Lock::No);
    EXPECT_EQ(rig.display.window(), nullptr) << "closed for everyone else at once";
    EXPECT_TRUE(veil->isRunning());
    // The fade out is shorter: still running at 100 ms and over at 150 ms.
    rig.motionNow += milliseconds(100);
    veil->step();
    EXPECT_TRUE(window->isVisible()) << "still fading out";
    EXPECT_GT(veil->opacity(), 0.1);
    EXPECT_LT(veil->opacity(), 1.0);

    // A new display may open while the old one fades.
    rig.display.show(Start::ByUser);
    EXPECT_NE(rig.display.window(), nullptr);
    EXPECT_NE(rig.display.window(), window.data());

    rig.motionNow += milliseconds(50);
    veil->step();
    EXPECT_FALSE(window->isVisible()) << "closed once the fade is over";
    // The window is deleted later, through a posted event. Sending those events here by hand saves
    // waiting for the event loop. The veil goes with its window and must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window, nullptr);
    EXPECT_NE(rig.display.window(), nullptr);
}

TEST(DisplayController, lockingClosesWithoutAFade)
{
    Rig rig;
    rig.display.show(Start::ByUser);
    QPointer<QWidget> window = rig.display.window();
    DisplayVeil *veil = window->findChild<DisplayVeil *>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    veil->repaint();
    // More than the whole fade in, so the veil has finished before the display is dismissed.
    rig.motionNow += seconds(1);
    veil->step();
    // With a lock on the way the window stays up as it is. Fading out would uncover the desktop
    // before the lock is there.
    rig.display.dismiss(Lock::Yes);
    EXPECT_FALSE(veil->isRunning());
    EXPECT_DOUBLE_EQ(veil->opacity(), 0.0);
    EXPECT_TRUE(window->isVisible()) << "up until the lock covers it";
}

TEST(DisplayController, theScreenLockingEndsTheDisplayWithoutLockingAgain)
{
    Rig rig;
    // The rule would say yes, so the empty list below shows that it was not even asked.
    rig.lockAnswer = true;
    rig.display.show(Start::ByUser);
    rig.lock.setLocked(true);
    EXPECT_EQ(rig.display.window(), nullptr);
    EXPECT_EQ(rig.lock.lockRequests, 0);
    EXPECT_TRUE(rig.askedToLock.isEmpty());
}

TEST(DisplayController, endsAfterItsHoursAndOnADrainingBattery)
{
    Rig rig;
    rig.display.show(Start::ByUser);
    // The default limit is four hours, 14400 s. One second less keeps the display, and the limit
    // itself ends it.
    rig.advance(4 * 3600 - 1);
    rig.display.limits().check();
    EXPECT_NE(rig.display.window(), nullptr);
    rig.advance(1);
    rig.display.limits().check();
    EXPECT_EQ(rig.display.window(), nullptr);

    // Takes the hour limit out of play, so that the second half measures only the battery.
    rig.defaults.setString("displayOffHours", "0");
    rig.display.show(Start::ByUser);
    rig.battery.set(BatterySource::Reading{80, false, false, -1});
    rig.advance(10);
    // The first check after the battery reading starts the count. 1799 s later, 1809 s after the
    // reading was set, the display is still there, and at 1800 s from this check it ends.
    rig.display.limits().check();
    rig.advance(1799);
    rig.display.limits().check();
    EXPECT_NE(rig.display.window(), nullptr);
    rig.advance(1);
    rig.display.limits().check();
    EXPECT_EQ(rig.display.window(), nullptr) << "30 minutes on battery";
}

// Losing the focus means two things, told apart by the idle time. Without recent input some window
// pushed itself forward and the display takes the focus back; with recent input the user has moved
// on and the display closes.
TEST(DisplayController, losingFocusWithRecentInputCloses)
{
    Rig rig;
    rig.display.show(Start::ByUser);
    rig.idle.idle = seconds(30);
    rig.active = false;
    rig.display.applicationResigned();
    EXPECT_NE(rig.display.window(), nullptr) << "no input: the focus is taken back";
    rig.display.focusHold().check(); // the first look, 0.5 s later
    EXPECT_EQ(rig.windowing.broughtForward.size(), 2);
    // Time alone changes nothing: the application is still inactive, but the last input is as old
    // as before.
    rig.advance(2);
    rig.display.focusHold().check();
    EXPECT_NE(rig.display.window(), nullptr);
    rig.idle.idle = milliseconds(100);
    rig.display.focusHold().check();
    EXPECT_EQ(rig.display.window(), nullptr) << "the user typed elsewhere";

    rig.active = true;
    // The idle time is still 100 ms from above, so resigning closes this display at once, with no
    // check in between.
    rig.display.show(Start::ByUser);
    rig.active = false;
    rig.display.applicationResigned();
    EXPECT_EQ(rig.display.window(), nullptr) << "input just before the switch: closes";
}

TEST(DisplayController, aPermanentDisplayNeitherLocksNorTakesKeys)
{
    Rig rig;
    // A rule that always says yes makes it plain that a permanent display never asks it.
    rig.lockAnswer = true;
    rig.display.show(rig.screen(), Kind::Permanent, Start::ByUser);
    EXPECT_TRUE(rig.display.isPermanent());
    EXPECT_FALSE(rig.awake.holding);
    // Not taken, so the key can go on to whoever it was meant for.
    EXPECT_FALSE(rig.display.keyPressed(Qt::Key_Escape));
    rig.lock.setLocked(true);
    EXPECT_NE(rig.display.window(), nullptr) << "a permanent display stays when the screen locks";
    rig.advance(3600);
    rig.display.dismiss(Lock::Ask);
    EXPECT_EQ(rig.lock.lockRequests, 0);
    EXPECT_TRUE(rig.askedToLock.isEmpty());
    // The ending is still reported as permanent. The kind is reset only after the callback, so a
    // listener can tell which sort of display has ended.
    EXPECT_EQ(rig.reports, (QList<std::pair<bool, bool>>{{true, true}, {false, true}}));
    EXPECT_FALSE(rig.display.isPermanent());
}

TEST(DisplayController, withoutAPermanentScreenThePermanentDisplayEnds)
{
    Rig rig;
    rig.display.show(rig.screen(), Kind::Permanent, Start::ByUser);
    rig.display.setHiddenByUser(true);
    // No screen is left to show on. That ends the display and also clears the user's hiding, so it
    // does not carry over to a later permanent screen.
    rig.display.syncPermanent(nullptr);
    EXPECT_EQ(rig.display.window(), nullptr);
    EXPECT_FALSE(rig.display.hiddenByUser());
    EXPECT_EQ(rig.lock.lockRequests, 0);
}
