#include "UI/Display/DisplayController.h"

#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Platform/Fake/FakeAwakeState.h"
#include "Platform/Fake/FakeBatterySource.h"
#include "Platform/Fake/FakeDeskWindowing.h"
#include "Platform/Fake/FakeIdleTime.h"
#include "Platform/Fake/FakeScreenLock.h"
#include "Support/ManualClock.h"
#include "Support/QtPrinters.h"
#include "UI/Display/DisplayVeil.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QWidget>

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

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
            EXPECT_EQ(display.window() != nullptr, shown);
        };
        display.locksWhenEnding = [this](double seconds) {
            askedToLock.append(seconds);
            return lockAnswer;
        };
    }
    ~Rig() { display.dismiss(false); }

    void advance(int seconds) { clock.advance(qint64(seconds) * 1000); }
    QScreen *screen() const { return QGuiApplication::primaryScreen(); }
};

} // namespace

TEST(DisplayController, opensOverTheWholeScreenAndReportsOpeningAndEnding)
{
    Rig rig;
    rig.display.show(false);
    QWidget *window = rig.display.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->geometry(), rig.screen()->geometry());
    EXPECT_EQ(rig.windowing.prepared, QList<quint32>{quint32(window->winId())});
    EXPECT_TRUE(rig.awake.holding);
    EXPECT_EQ(rig.reports, (QList<std::pair<bool, bool>>{{true, false}}));

    rig.display.show(true);
    EXPECT_EQ(rig.display.window(), window) << "a second show does nothing";

    rig.display.dismiss(false);
    EXPECT_EQ(rig.display.window(), nullptr);
    EXPECT_FALSE(rig.awake.holding);
    EXPECT_EQ(rig.reports, (QList<std::pair<bool, bool>>{{true, false}, {false, false}}));
    EXPECT_EQ(rig.lock.lockRequests, 0);
}

TEST(DisplayController, keysMoveFacesAndAnyOtherKeyCloses)
{
    Rig rig;
    rig.display.show(false);
    const int first = rig.display.store().index();
    EXPECT_TRUE(rig.display.keyPressed(Qt::Key_Right));
    EXPECT_EQ(rig.display.store().index(), first + 1);
    EXPECT_TRUE(rig.display.keyPressed(Qt::Key_Left));
    EXPECT_EQ(rig.display.store().index(), first);
    EXPECT_FALSE(rig.display.keyPressed(Qt::Key_Shift)) << "a modifier alone does nothing";
    EXPECT_NE(rig.display.window(), nullptr);
    EXPECT_TRUE(rig.display.keyPressed(Qt::Key_Space));
    EXPECT_EQ(rig.display.window(), nullptr);
    EXPECT_FALSE(rig.display.keyPressed(Qt::Key_Right)) << "closed: keys pass on";
}

TEST(DisplayController, pointerClosesAnIdleStartOnlyEarlyAndFar)
{
    Rig rig;
    rig.display.show(rig.screen(), false, true);
    const QPoint start = QCursor::pos();
    rig.advance(2);
    EXPECT_FALSE(rig.display.pointerMoved(start + QPoint(3, 0)));
    EXPECT_TRUE(rig.display.controlsVisible());
    rig.advance(7);
    EXPECT_TRUE(rig.display.pointerMoved(start + QPoint(5, 0)));
    EXPECT_EQ(rig.display.window(), nullptr);

    rig.display.show(rig.screen(), false, true);
    rig.advance(11);
    EXPECT_FALSE(rig.display.pointerMoved(QCursor::pos() + QPoint(500, 0)));
    EXPECT_NE(rig.display.window(), nullptr);
}

TEST(DisplayController, lockingOnTheWayOut)
{
    struct Case
    {
        const char *name;
        std::optional<bool> locking;
        bool answer;
        bool locks;
        bool asks;
    };
    const Case cases[] = {
        {"true locks", true, false, true, false},
        {"false never locks", false, true, false, false},
        {"no choice asks the rule: yes", std::nullopt, true, true, true},
        {"no choice asks the rule: no", std::nullopt, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.lockAnswer = c.answer;
        rig.display.show(false);
        rig.advance(360);
        rig.display.dismiss(c.locking);
        EXPECT_EQ(rig.lock.lockRequests, c.locks ? 1 : 0);
        EXPECT_EQ(rig.askedToLock, c.asks ? QList<double>{360} : QList<double>{});
    }
}

TEST(DisplayController, fadesInAndClosesOnlyAfterFadingOut)
{
    Rig rig;
    rig.display.show(false);
    QPointer<QWidget> window = rig.display.window();
    ASSERT_NE(window, nullptr);
    DisplayVeil *veil = window->findChild<DisplayVeil *>();
    ASSERT_NE(veil, nullptr);
    EXPECT_TRUE(veil->isRunning());
    EXPECT_DOUBLE_EQ(veil->opacity(), 1.0) << "opens black";
    EXPECT_EQ(veil->geometry(), window->rect());

    rig.motionNow += milliseconds(200);
    veil->step();
    EXPECT_GT(veil->opacity(), 0.1);
    EXPECT_LT(veil->opacity(), 0.9);
    rig.motionNow += milliseconds(200);
    veil->step();
    EXPECT_DOUBLE_EQ(veil->opacity(), 0.0);
    EXPECT_FALSE(veil->isRunning()) << "no frames once faded in";
    EXPECT_TRUE(veil->isHidden());

    rig.display.dismiss(false);
    EXPECT_EQ(rig.display.window(), nullptr) << "closed for everyone else at once";
    EXPECT_TRUE(veil->isRunning());
    rig.motionNow += milliseconds(100);
    veil->step();
    EXPECT_TRUE(window->isVisible()) << "still fading out";
    EXPECT_GT(veil->opacity(), 0.1);
    EXPECT_LT(veil->opacity(), 1.0);

    // A new display may open while the old one fades.
    rig.display.show(false);
    EXPECT_NE(rig.display.window(), nullptr);
    EXPECT_NE(rig.display.window(), window.data());

    rig.motionNow += milliseconds(50);
    veil->step();
    EXPECT_FALSE(window->isVisible()) << "closed once the fade is over";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window, nullptr);
    EXPECT_NE(rig.display.window(), nullptr);
}

TEST(DisplayController, lockingClosesWithoutAFade)
{
    Rig rig;
    rig.display.show(false);
    QPointer<QWidget> window = rig.display.window();
    DisplayVeil *veil = window->findChild<DisplayVeil *>();
    rig.motionNow += seconds(1);
    veil->step();
    rig.display.dismiss(true);
    EXPECT_FALSE(veil->isRunning());
    EXPECT_DOUBLE_EQ(veil->opacity(), 0.0);
    EXPECT_TRUE(window->isVisible()) << "up until the lock covers it";
}

TEST(DisplayController, theScreenLockingEndsTheDisplayWithoutLockingAgain)
{
    Rig rig;
    rig.lockAnswer = true;
    rig.display.show(false);
    rig.lock.setLocked(true);
    EXPECT_EQ(rig.display.window(), nullptr);
    EXPECT_EQ(rig.lock.lockRequests, 0);
    EXPECT_TRUE(rig.askedToLock.isEmpty());
}

TEST(DisplayController, endsAfterItsHoursAndOnADrainingBattery)
{
    Rig rig;
    rig.display.show(false);
    rig.advance(4 * 3600 - 1);
    rig.display.checkLimits();
    EXPECT_NE(rig.display.window(), nullptr);
    rig.advance(1);
    rig.display.checkLimits();
    EXPECT_EQ(rig.display.window(), nullptr);

    rig.defaults.setString("displayOffHours", "0");
    rig.display.show(false);
    rig.battery.set(BatterySource::Reading{80, false, false, -1});
    rig.advance(10);
    rig.display.checkLimits();
    rig.advance(1799);
    rig.display.checkLimits();
    EXPECT_NE(rig.display.window(), nullptr);
    rig.advance(1);
    rig.display.checkLimits();
    EXPECT_EQ(rig.display.window(), nullptr) << "30 minutes on battery";
}

TEST(DisplayController, losingFocusWithRecentInputCloses)
{
    Rig rig;
    rig.display.show(false);
    rig.idle.idle = seconds(30);
    rig.active = false;
    rig.display.applicationResigned();
    EXPECT_NE(rig.display.window(), nullptr) << "no input: the focus is taken back";
    rig.display.checkFocus(); // the first look, 0.5 s later
    EXPECT_EQ(rig.windowing.broughtForward.size(), 2);
    rig.advance(2);
    rig.display.checkFocus();
    EXPECT_NE(rig.display.window(), nullptr);
    rig.idle.idle = milliseconds(100);
    rig.display.checkFocus();
    EXPECT_EQ(rig.display.window(), nullptr) << "the user typed elsewhere";

    rig.active = true;
    rig.display.show(false);
    rig.active = false;
    rig.display.applicationResigned();
    EXPECT_EQ(rig.display.window(), nullptr) << "input just before the switch: closes";
}

TEST(DisplayController, aPermanentDisplayNeitherLocksNorTakesKeys)
{
    Rig rig;
    rig.lockAnswer = true;
    rig.display.show(rig.screen(), true, false);
    EXPECT_TRUE(rig.display.isPermanent());
    EXPECT_FALSE(rig.awake.holding);
    EXPECT_FALSE(rig.display.keyPressed(Qt::Key_Escape));
    rig.lock.setLocked(true);
    EXPECT_NE(rig.display.window(), nullptr) << "a permanent display stays when the screen locks";
    rig.advance(3600);
    rig.display.dismiss(std::nullopt);
    EXPECT_EQ(rig.lock.lockRequests, 0);
    EXPECT_TRUE(rig.askedToLock.isEmpty());
    EXPECT_EQ(rig.reports, (QList<std::pair<bool, bool>>{{true, true}, {false, true}}));
    EXPECT_FALSE(rig.display.isPermanent());
}

TEST(DisplayController, withoutAPermanentScreenThePermanentDisplayEnds)
{
    Rig rig;
    rig.display.show(rig.screen(), true, false);
    rig.display.setHiddenByUser(true);
    rig.display.syncPermanent(nullptr);
    EXPECT_EQ(rig.display.window(), nullptr);
    EXPECT_FALSE(rig.display.hiddenByUser());
    EXPECT_EQ(rig.lock.lockRequests, 0);
}
