/*
 * Checks when the display opens by itself for an idle user, first as a plain decision over given
 * values, then through a real AutoStart and DisplayController running on fake desktop services and
 * a clock moved by hand. A rig test sets the idle time or a service's state, calls tick() and
 * looks at display.window(), where null means that nothing opened. AutoStart also queues a first
 * check for the event loop, so a test that calls processEvents() gets that one as well. The state
 * to follow is the armed flag: opening clears it, and a check that finds the user active sets it
 * again. The last test counts how often each service is asked.
 */
#include "UI/Display/AutoStart.h"

#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Support/Fakes/FakeAwakeState.h"
#include "Support/Fakes/FakeBatterySource.h"
#include "Support/Fakes/FakeDeskWindowing.h"
#include "Support/Fakes/FakeIdleTime.h"
#include "Support/Fakes/FakeScreenLock.h"
#include "Support/Fakes/FakeScreenPower.h"
#include "Support/ManualClock.h"
#include "Support/QtPrinters.h"
#include "UI/Display/DisplayController.h"

#include <QCoreApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QWidget>

#include <gtest/gtest.h>

#include <limits>

using namespace std::chrono;
using Conditions = AutoStart::Conditions;
using Outcome = AutoStart::Outcome;

TEST(AutoStart, decision)
{
    // The default conditions let the display open, as the "5 min idle" case shows, so each set
    // below changes only what it is named for.
    const Conditions fine;
    Conditions onBattery;
    onBattery.onCharger = false;
    // Copied from onBattery, so the two differ only in the permission and the pair of battery
    // cases shows what that permission does.
    Conditions onBatteryAllowed = onBattery;
    onBatteryAllowed.alsoOnBattery = true;
    Conditions off;
    off.autoStart = false;
    Conditions keptAwake;
    keptAwake.keptAwake = true;
    Conditions screenOff;
    screenOff.screenOff = true;
    struct Case
    {
        const char *name;
        AutoStart::Check check;
        bool armed;
        Conditions conditions;
        // Outcome reads as armed afterwards, then opens now: {false, true} opens and disarms,
        // {true, false} opens nothing and stays ready.
        Outcome expected;
        // Whether decide() may call the function that collects the conditions. It must not where
        // the idle time, the pause, a showing display or the armed flag already settles the
        // answer.
        bool gathers;
    };
    // Five idle minutes in seconds. The limit itself counts as reached: 299 opens nothing, 300
    // opens.
    const double five = 300;
    // A start refused by battery, switch, wakefulness or screen leaves the flag armed, so the same
    // idle stretch can still open the display once the obstacle goes. A display already showing
    // disarms instead, so closing it does not bring it straight back.
    const Case cases[] = {
        {"4 min 59 s idle: nothing, armed",
         {false, 299, five, false},
         true,
         fine,
         {true, false},
         false},
        {"5 min idle: opens and disarms", {false, 300, five, false}, true, fine, {false, true}, true},
        {"showing disarms", {true, 900, five, false}, true, fine, {false, false}, false},
        {"still away after a close: not again",
         {false, 900, five, false},
         false,
         fine,
         {false, false},
         false},
        {"back at the keyboard re-arms", {false, 10, five, false}, false, fine, {true, false}, false},
        {"paused", {false, 900, five, true}, true, fine, {true, false}, false},
        {"on battery", {false, 900, five, false}, true, onBattery, {true, false}, true},
        {"on battery, allowed",
         {false, 900, five, false},
         true,
         onBatteryAllowed,
         {false, true},
         true},
        {"switched off", {false, 900, five, false}, true, off, {true, false}, true},
        {"another app keeps the display awake",
         {false, 900, five, false},
         true,
         keptAwake,
         {true, false},
         true},
        {"screen off, locked or saver",
         {false, 900, five, false},
         true,
         screenOff,
         {true, false},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int gathered = 0;
        // decide() gets a function rather than ready values, which lets the test see whether the
        // conditions were needed at all.
        const Outcome outcome = AutoStart::decide(c.check, c.armed, [&] {
            ++gathered;
            return c.conditions;
        });
        EXPECT_EQ(outcome, c.expected);
        EXPECT_EQ(gathered > 0, c.gathers) << "costly conditions read only when needed";
    }
}

TEST(AutoStart, periodAndClamp)
{
    // The period is a quarter of the minute's length, 60 s / 4 = 15 s, for five idle minutes as
    // for one. A minute shortened to 1 s gives 250 ms.
    EXPECT_EQ(AutoStart::period(1, minutes(1)), seconds(15));
    EXPECT_EQ(AutoStart::period(5, minutes(1)), seconds(15));
    EXPECT_EQ(AutoStart::period(1, seconds(1)), milliseconds(250));
    QTemporaryDir folder;
    Defaults defaults(folder.path());
    // With nothing stored the limit is 5 minutes. Stored values below 1 are raised to 1, since a
    // limit of zero would count everyone as idle.
    EXPECT_EQ(AutoStart::idleMinutes(defaults), 5);
    defaults.setInteger("idleMinutes", 0);
    EXPECT_EQ(AutoStart::idleMinutes(defaults), 1);
    defaults.setInteger("idleMinutes", -4);
    EXPECT_EQ(AutoStart::idleMinutes(defaults), 1);
}

namespace {

using Lock = DisplayController::Lock;

// Member order matters here: display is built from the members above it, and autoStart, declared
// last, is destroyed first, while the display it works on still exists.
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
    FakeScreenPower power;
    ManualClock clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0), QTimeZone::utc())};
    // Seconds since the last break. Infinity stands for no break at all, so it never holds back a
    // start unless a test lowers it.
    double sinceBreak = std::numeric_limits<double>::infinity();
    DisplayController display{jobs,
                              defaults,
                              {awake, lock, battery, &idle, windowing, [] { return true; }},
                              [](DisplayController &, QWidget *window) {
                                  return new QWidget(window);
                              },
                              clock};
    std::unique_ptr<AutoStart> autoStart;

    Rig()
    {
        // The function reads sinceBreak at each call, so a test can change the value after
        // construction. The last argument is the length of an idle minute, here a real one.
        autoStart = std::make_unique<AutoStart>(
            display,
            defaults,
            AutoStart::Services{&idle, awake, lock, battery, &power},
            [this](const QDateTime &) { return sinceBreak; },
            clock,
            minutes(1));
    }
    // Closes what a test left open while the services are still alive, and without a lock request.
    ~Rig() { display.dismiss(Lock::No); }
};

} // namespace

// One idle stretch gives one opening. The flag is cleared when the display opens and comes back
// only after a check has seen the user active.
TEST(AutoStart, opensOnceAfterTheIdleMinutes)
{
    Rig rig;
    EXPECT_EQ(rig.autoStart->interval(), seconds(15));
    rig.idle.idle = minutes(4) + seconds(59);
    rig.autoStart->tick();
    EXPECT_EQ(rig.display.window(), nullptr);

    rig.idle.idle = minutes(5);
    rig.autoStart->tick();
    ASSERT_NE(rig.display.window(), nullptr);
    EXPECT_TRUE(rig.display.startedByIdle());
    EXPECT_FALSE(rig.display.isPermanent());

    // Closed by itself while the user stays away: not reopened.
    rig.display.dismiss(Lock::No);
    // Far past the limit, yet the flag is still cleared from the first opening.
    rig.idle.idle = minutes(30);
    rig.autoStart->tick();
    EXPECT_EQ(rig.display.window(), nullptr);
    // This tick at 3 s is what arms the start again. Without it the next five minutes would look
    // like the same absence and open nothing.
    rig.idle.idle = seconds(3);
    rig.autoStart->tick();
    rig.idle.idle = minutes(5);
    rig.autoStart->tick();
    EXPECT_NE(rig.display.window(), nullptr);
}

TEST(AutoStart, someoneIdleAtLaunchGetsTheDisplayWithoutWaitingAPeriod)
{
    Rig rig;
    // Set after the constructor has run and still in time, because the queued first check reads
    // the idle time only when the event loop gets to it.
    rig.idle.idle = minutes(6);
    EXPECT_EQ(rig.display.window(), nullptr) << "nothing opens inside the constructor";
    QCoreApplication::processEvents();
    EXPECT_NE(rig.display.window(), nullptr) << "the first check runs with the event loop";
}

TEST(AutoStart, aRecentBreakCountsAsActivity)
{
    Rig rig;
    rig.idle.idle = minutes(10);
    // Ten minutes without input, but a break ended 120 s ago. That is under the 300 s limit, so
    // the user counts as recently active.
    rig.sinceBreak = 120;
    rig.autoStart->tick();
    EXPECT_EQ(rig.display.window(), nullptr);
}

TEST(AutoStart, theWelcomeWindowHoldsTheIdleStartAndTheIdleTimeCountsFromItsClosing)
{
    Rig rig;
    // Someone who walked away during the build, with the welcome waiting.
    rig.idle.idle = minutes(12);
    // Must come before processEvents(): at 12 idle minutes the queued first check would otherwise
    // open the display.
    rig.autoStart->setWelcomeOpen(true);
    QCoreApplication::processEvents();
    rig.autoStart->tick();
    EXPECT_EQ(rig.display.window(), nullptr);

    rig.clock.advance(30 * 1000);
    rig.autoStart->setWelcomeOpen(false);
    // The desktop reports 13 idle minutes, but the time since the welcome closed is what holds the
    // start back.
    rig.idle.idle = minutes(13);
    rig.autoStart->tick();
    EXPECT_EQ(rig.display.window(), nullptr) << "closed half a minute ago";
    // Exactly 300 s after the closing, by the clock, the limit is reached. The desktop's idle time
    // is left as it was.
    rig.clock.advance(5 * 60 * 1000);
    rig.autoStart->tick();
    EXPECT_NE(rig.display.window(), nullptr);
}

TEST(AutoStart, mayStartNowIgnoresTheSwitchButNotThePause)
{
    Rig rig;
    rig.defaults.setBool("autoStart", false);
    EXPECT_TRUE(rig.autoStart->mayStartNow());
    // The pause is stored as seconds since the epoch, here one hour ahead.
    rig.defaults.setDouble("pausedUntil", double(rig.clock.now().toSecsSinceEpoch() + 3600));
    EXPECT_FALSE(rig.autoStart->mayStartNow());
    // A pause that ends at this very second is over: the end does not belong to the pause.
    rig.defaults.setDouble("pausedUntil", double(rig.clock.now().toSecsSinceEpoch()));
    EXPECT_TRUE(rig.autoStart->mayStartNow());
    // Each obstacle is taken away before the next one is set, so every refusal below has a single
    // cause.
    rig.awake.saverActive = true;
    EXPECT_FALSE(rig.autoStart->mayStartNow());
    rig.awake.saverActive = false;
    rig.lock.setLocked(true);
    EXPECT_FALSE(rig.autoStart->mayStartNow());
    rig.lock.setLocked(false);
    rig.awake.keptAwakeByOthers = true;
    EXPECT_FALSE(rig.autoStart->mayStartNow());
}

TEST(AutoStart, anAsleepScreenStopsTheStart)
{
    Rig rig;
    // Only the screen the display would open on matters. The name of some other sleeping output
    // must not stop the start.
    QScreen *target = DisplayController::targetScreen(rig.defaults);
    ASSERT_NE(target, nullptr);
    rig.power.asleep.insert(QStringLiteral("another output"));
    EXPECT_TRUE(rig.autoStart->mayStartNow());

    rig.power.asleep.insert(target->name());
    EXPECT_FALSE(rig.autoStart->mayStartNow());
    rig.idle.idle = minutes(5);
    rig.autoStart->tick();
    EXPECT_EQ(rig.display.window(), nullptr);

    // Woken while the user is still away: the same idle stretch may start it.
    rig.power.asleep.clear();
    // The refused tick did not disarm, so this one opens at the same five idle minutes.
    rig.autoStart->tick();
    EXPECT_NE(rig.display.window(), nullptr);
}

TEST(AutoStart, chargerRule)
{
    Rig rig;
    EXPECT_TRUE(rig.autoStart->onCharger()) << "no battery counts as on charger";
    // The same reading stands for running on battery in the last test of this file.
    rig.battery.set(BatterySource::Reading{50, false, false, -1});
    EXPECT_FALSE(rig.autoStart->onCharger());
    rig.battery.set(BatterySource::Reading{50, true, true, 30});
    EXPECT_TRUE(rig.autoStart->onCharger());
}

namespace {

// Services that count how often the check asks them.
struct CountingIdle final : IdleTime
{
    // Past the default limit of five minutes, so the idle time does not end the check and the
    // later questions get their turn.
    milliseconds idle = minutes(10);
    int asked = 0;
    std::optional<milliseconds> sinceLastInput() override
    {
        ++asked;
        return idle;
    }
};

struct CountingBattery final : BatterySource
{
    // Empty means no battery, which counts as being on the charger and lets the check go on.
    std::optional<Reading> reading;
    // Mutable because read() is const and still has to count.
    mutable int asked = 0;
    std::optional<Reading> read() const override
    {
        ++asked;
        return reading;
    }
};

struct CountingAwake final : AwakeState
{
    bool keptAwake = false;
    int asked = 0;
    void holdDisplayAwake(const QString &) override {}
    void releaseDisplayAwake() override {}
    bool displayKeptAwakeByOthers() override
    {
        ++asked;
        return keptAwake;
    }
    // Not counted, and false so that a screen saver is never the reason a check stops.
    bool screenSaverActive() override { return false; }
};

struct CountingPower final : ScreenPower
{
    int asked = 0;
    bool isAsleep(const QString &) override
    {
        ++asked;
        // The answer is asleep, so even the case in which everything else passes ends without
        // opening a display.
        return true;
    }
};

} // namespace

// The check runs every quarter of an idle minute: what cannot change the
// answer is not asked of the desktop.
TEST(AutoStart, theIdleCheckAsksOnlyWhatDecides)
{
    struct Case
    {
        const char *name;
        bool showing;
        bool autoStart;
        std::optional<BatterySource::Reading> battery;
        bool keptAwake;
        // Expected number of calls during one tick.
        int idleReads, batteryReads, awakeReads, screenReads;
    };
    const BatterySource::Reading onBattery{50, false, false, -1};
    // The questions come in a fixed order, idle time, battery, wakefulness, screen, and the first
    // refusal ends the check. Kept awake therefore reads 1, 1, 1, 0. The switch is looked at after
    // the idle time and before the battery, hence 1, 0, 0, 0.
    const Case cases[] = {
        {"a showing display", true, true, std::nullopt, false, 0, 0, 0, 0},
        {"switched off", false, false, std::nullopt, false, 1, 0, 0, 0},
        {"on battery", false, true, onBattery, false, 1, 1, 0, 0},
        {"kept awake", false, true, std::nullopt, true, 1, 1, 1, 0},
        {"everything else passes", false, true, std::nullopt, false, 1, 1, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        Defaults defaults(folder.path());
        defaults.setBool("autoStart", c.autoStart);
        JobStore jobs;
        FakeScreenLock lock;
        // The display gets its own idle source, so its questions do not add to the count of the
        // one under test.
        FakeIdleTime displayIdle;
        FakeDeskWindowing windowing;
        CountingIdle idle;
        CountingBattery battery;
        battery.reading = c.battery;
        CountingAwake awake;
        awake.keptAwake = c.keptAwake;
        CountingPower power;
        const ManualClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0), QTimeZone::utc()));
        DisplayController
            display{jobs,
                    defaults,
                    {awake, lock, battery, &displayIdle, windowing, [] { return true; }},
                    [](DisplayController &, QWidget *window) { return new QWidget(window); },
                    clock};
        if (c.showing)
            display.show(DisplayController::Start::ByUser);
        // The empty function means that nobody reports breaks, and the check has to manage without
        // it.
        AutoStart autoStart(display,
                            defaults,
                            AutoStart::Services{&idle, awake, lock, battery, &power},
                            {},
                            clock,
                            minutes(1));
        // The display shares these three services and may have asked them already, so they start
        // from zero here. The idle count is not reset: a read during construction would show up in
        // it.
        battery.asked = 0;
        awake.asked = 0;
        power.asked = 0;

        autoStart.tick();
        EXPECT_EQ(idle.asked, c.idleReads);
        EXPECT_EQ(battery.asked, c.batteryReads);
        EXPECT_EQ(awake.asked, c.awakeReads);
        EXPECT_EQ(power.asked, c.screenReads);
        if (!c.showing) {
            EXPECT_EQ(display.window(), nullptr) << "the screen counts as asleep";
        }
        display.dismiss(Lock::No);
    }
}
