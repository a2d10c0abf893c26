#include "Core/Breaks/BreakController.h"
#include "Core/Breaks/BreakSettings.h"
#include "Core/Posture/PostureWatch.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "Support/Fakes/FakeBreakScreens.h"
#include "Support/Fakes/FakeBreakSensors.h"
#include "Support/Fakes/FakePostureCamera.h"
#include "Support/ManualClock.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using State = BreakPhase::State;
using namespace std::chrono;

// A scheduler on a fake wall clock and a fake boot clock that move together;
// countdowns fire when the boot clock passes their deadline.
class BreakTimeline : public ::testing::Test
{
protected:
    BreakTimeline()
        : clock(QDateTime(QDate(2025, 3, 5), QTime(10, 0)))
    {
        registerAll(defaults);
        defaults.setBool(BreakSettings::On, true);
        make();
    }

    void make()
    {
        breaks = std::make_unique<BreakController>(
            BreakController::Services{defaults, clock, &sensors, &screens, [this] { return boot; }});
        breaks->playEndSound = [this] {
            ++endSounds;
            soundWithCurtain = soundWithCurtain || screens.curtain;
        };
    }

    // Time passes without a tick of the 5-second timer.
    void pass(double seconds)
    {
        const auto ms = milliseconds(qint64(seconds * 1000));
        clock.advance(ms.count());
        boot += ms;
        ContinuousSleep::recheckAll();
    }
    void tick(double seconds = 5)
    {
        pass(seconds);
        breaks->tick();
    }
    // Counts screen time in big ticks until a break is due and warned.
    void countUntilWarning()
    {
        for (int i = 0; i < 60 && !breaks->phase().is(State::Warning); ++i)
            tick(breaks->clock().effectiveNext(breaks->plan(), clock.now()).seconds > 120 ? 120 : 5);
        ASSERT_TRUE(breaks->phase().is(State::Warning));
    }
    BreakDay today() const { return breaks->stats().day(clock.now()); }

    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    ManualClock clock;
    FakeBreakSensors sensors;
    FakeBreakScreens screens;
    nanoseconds boot{seconds(1000)};
    std::unique_ptr<BreakController> breaks;
    int endSounds = 0;
    bool soundWithCurtain = false;
};

TEST_F(BreakTimeline, countsWarnsRestsAndRecords)
{
    EXPECT_TRUE(breaks->phase().is(State::Off));
    tick();
    EXPECT_TRUE(breaks->phase().is(State::Counting));
    countUntilWarning();
    EXPECT_EQ(breaks->phase().kind, BreakKind::Eye);
    EXPECT_TRUE(screens.pill);
    EXPECT_EQ(breaks->statusText(), "Starting now");

    pass(10); // the warning's own countdown starts the rest
    ASSERT_TRUE(breaks->phase().is(State::Resting));
    EXPECT_EQ(breaks->phase().origin, BreakOrigin::Scheduled);
    EXPECT_FALSE(screens.pill);
    EXPECT_TRUE(screens.curtain);
    EXPECT_EQ(screens.lastLength, 20);
    tick(); // ticks during a rest change nothing
    EXPECT_TRUE(breaks->phase().is(State::Resting));

    pass(15);
    EXPECT_TRUE(breaks->phase().is(State::Counting));
    EXPECT_FALSE(screens.curtain);
    QCoreApplication::processEvents();
    EXPECT_EQ(endSounds, 1);
    EXPECT_FALSE(soundWithCurtain);
    EXPECT_EQ(today().taken, 1);
    EXPECT_EQ(breaks->clock().sinceEye, 0);
    EXPECT_EQ(breaks->clock().session, 0);
    // Saved with the record, and read back by a new scheduler.
    make();
    EXPECT_EQ(today().taken, 1);
    EXPECT_GE(today().screen, 1200);
}

// A start writes nothing: screen time counted since goes to disk a minute on, or at quit.
TEST_F(BreakTimeline, theStatisticsAreWrittenAMinuteAfterTheStartNotAtItsFirstTick)
{
    for (int seconds = 5; seconds < 60; seconds += 5) {
        tick();
        ASSERT_FALSE(defaults.contains(BreakSettings::Stats))
            << "written after " << seconds << " s";
    }
    tick();
    ASSERT_TRUE(defaults.contains(BreakSettings::Stats));
    make();
    EXPECT_EQ(today().screen, 60);

    // Quitting writes what the last minute counted.
    tick(30);
    breaks->saveStats();
    make();
    EXPECT_EQ(today().screen, 90);
}

TEST_F(BreakTimeline, theSensorsRestWhileBreaksAndPostureAreOff)
{
    defaults.setBool(BreakSettings::On, false);
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ(sensors.idleReads, 0);
    EXPECT_TRUE(breaks->phase().is(State::Off));

    defaults.setBool(BreakSettings::On, true);
    tick();
    EXPECT_GT(sensors.idleReads, 0);
    EXPECT_TRUE(breaks->phase().is(State::Counting));

    defaults.setBool(BreakSettings::On, false);
    defaults.setBool(BreakSettings::PostureOn, true);
    const int reads = sensors.idleReads;
    tick();
    EXPECT_GT(sensors.idleReads, reads) << "posture watches the user too";
}

TEST_F(BreakTimeline, aStoredOneMinuteIntervalWarnsAfterOneMinute)
{
    defaults.setInteger(BreakSettings::Every, 1);
    tick();
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_TRUE(breaks->phase().is(State::Counting));
    tick(10);
    EXPECT_TRUE(breaks->phase().is(State::Warning));
    EXPECT_EQ(breaks->phase().kind, BreakKind::Eye);
}

TEST_F(BreakTimeline, skippingAWarningRecordsASkip)
{
    countUntilWarning();
    const double session = breaks->clock().session;
    breaks->skip();
    EXPECT_TRUE(breaks->phase().is(State::Counting));
    EXPECT_FALSE(screens.pill);
    EXPECT_EQ(today().skipped, 1);
    EXPECT_EQ(breaks->clock().sinceEye, 0);
    EXPECT_EQ(breaks->clock().session, session);
    pass(10); // the cancelled countdown never acts
    EXPECT_TRUE(breaks->phase().is(State::Counting));
}

TEST_F(BreakTimeline, smartPauseHoldsADueBreak)
{
    struct Case
    {
        const char *name;
        SmartPauseSignals readings;
        SmartPauseReason reason;
        int ticksHeldAfter; // 5-second ticks the hold lasts once the signal ends
    };
    const Case cases[] = {
        {"call", {true}, SmartPauseReason::Call, 12},
        {"full screen", {false, false, true}, SmartPauseReason::Fullscreen, 12},
        {"typing", {false, false, false, false, 0, 1}, SmartPauseReason::Typing, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        make();
        tick();
        for (int i = 0; i < 10; ++i)
            tick(120);
        sensors.pauseSignals = c.readings;
        for (int i = 0; i < 4; ++i) {
            sensors.keys += 12;
            tick();
            EXPECT_EQ(breaks->phase(), BreakPhase::held(c.reason));
            EXPECT_FALSE(screens.pill);
        }
        EXPECT_EQ(breaks->statusText(), "Waiting while " + phrase(c.reason));
        sensors.pauseSignals = {};
        for (int i = 0; i < c.ticksHeldAfter; ++i) {
            tick();
            EXPECT_EQ(breaks->phase(), BreakPhase::held(c.reason)) << i;
        }
        tick();
        EXPECT_TRUE(breaks->phase().is(State::Warning));
        breaks->skip();
    }
}

TEST_F(BreakTimeline, signalsAreReadOnlyNearABreak)
{
    tick();
    tick();
    EXPECT_EQ(sensors.smartPauseReads, 0);
    countUntilWarning();
    EXPECT_GT(sensors.smartPauseReads, 0);
}

TEST_F(BreakTimeline, idleUserIsNotWarnedAndLongAbsenceIsABreak)
{
    tick();
    for (int i = 0; i < 9; ++i)
        tick(120);
    sensors.idle = 90;
    tick(120);
    EXPECT_EQ(breaks->clock().effectiveNext(breaks->plan(), clock.now()).seconds, 0);
    EXPECT_TRUE(breaks->phase().is(State::Counting));
    EXPECT_EQ(screens.pillsShown, 0);
    sensors.idle = 120;
    tick();
    EXPECT_TRUE(breaks->phase().is(State::Counting));
    EXPECT_EQ(breaks->clock().sinceEye, 0);
}

TEST_F(BreakTimeline, warningEndsWhenTheUserLeaves)
{
    countUntilWarning();
    sensors.idle = 60;
    tick();
    EXPECT_TRUE(breaks->phase().is(State::Counting));
    EXPECT_FALSE(screens.pill);
}

TEST_F(BreakTimeline, outsideOfficeHoursIsQuietAndStartsAfresh)
{
    tick();
    tick(120);
    defaults.setBool(BreakSettings::OfficeHours, true);
    defaults.setInteger(BreakSettings::OfficeStart, 13 * 60);
    tick();
    EXPECT_TRUE(breaks->phase().is(State::Off));
    EXPECT_EQ(breaks->clock(), BreakClock{});
    EXPECT_EQ(breaks->statusText(), "Quiet outside office hours");
    clock.set(QDateTime(QDate(2025, 3, 5), QTime(13, 0)));
    tick();
    EXPECT_TRUE(breaks->phase().is(State::Counting));
}

TEST_F(BreakTimeline, breaksSwitchedOffDuringARestEndUnrecorded)
{
    countUntilWarning();
    pass(10);
    ASSERT_TRUE(breaks->phase().is(State::Resting));
    defaults.setBool(BreakSettings::On, false);
    tick();
    EXPECT_TRUE(breaks->phase().is(State::Off));
    EXPECT_FALSE(screens.curtain);
    EXPECT_EQ(today().taken + today().skipped, 0);
    EXPECT_EQ(breaks->statusText(), "Off");
}

TEST_F(BreakTimeline, previewRunsWithBreaksOffAndIsNeverRecorded)
{
    defaults.setBool(BreakSettings::On, false);
    defaults.setBool(BreakSettings::Strict, true);
    breaks->rest(BreakKind::Eye, BreakOrigin::Preview, clock.now());
    tick();
    EXPECT_TRUE(breaks->phase().isPreview());
    pass(20);
    EXPECT_TRUE(breaks->phase().is(State::Counting));
    QCoreApplication::processEvents();
    EXPECT_EQ(endSounds, 1);
    EXPECT_EQ(today().taken, 0);

    // Strict mode still lets a preview be skipped, unrecorded.
    breaks->rest(BreakKind::Eye, BreakOrigin::Preview, clock.now());
    breaks->skip();
    EXPECT_TRUE(breaks->phase().is(State::Counting));
    EXPECT_EQ(today().skipped, 0);
}

TEST_F(BreakTimeline, strictModeRefusesSkipsAndAllowsOnePostponement)
{
    defaults.setBool(BreakSettings::Strict, true);
    countUntilWarning();
    breaks->skip();
    EXPECT_TRUE(breaks->phase().is(State::Warning));
    EXPECT_TRUE(breaks->mayPostpone());
    breaks->postpone(5, clock.now());
    EXPECT_TRUE(breaks->phase().is(State::Counting));
    EXPECT_EQ(breaks->statusText(), "Eye break in 5 min");
    EXPECT_FALSE(breaks->mayPostpone());
    for (int i = 0; i < 61 && !breaks->phase().is(State::Warning); ++i)
        tick();
    ASSERT_TRUE(breaks->phase().is(State::Warning));
    breaks->postpone(5, clock.now());
    EXPECT_TRUE(breaks->phase().is(State::Warning));
    pass(10);
    ASSERT_TRUE(breaks->phase().is(State::Resting));
    breaks->skip();
    EXPECT_TRUE(breaks->phase().is(State::Resting));
    pass(20);
    EXPECT_TRUE(breaks->mayPostpone());
}

TEST_F(BreakTimeline, sleepCountsNothingAndCreditsABreakOnWake)
{
    tick();
    tick(120);
    breaks->willSleep();
    tick(120);
    EXPECT_EQ(breaks->clock().sinceEye, 125);
    pass(600);
    breaks->woke();
    EXPECT_EQ(breaks->clock(), BreakClock{});
    tick(); // the sleep itself is not screen time
    EXPECT_EQ(breaks->clock().sinceEye, 5);
}

TEST_F(BreakTimeline, deskDisplayCountsAsAbsenceAndEndsARestAsTaken)
{
    tick();
    tick(120);
    breaks->deskDisplayChanged(true, clock.now(), 90);
    tick(20);
    EXPECT_EQ(breaks->clock().sinceEye, 125);
    pass(20);
    breaks->deskDisplayChanged(false, clock.now(), 0);
    EXPECT_EQ(breaks->clock().sinceEye, 0); // 130 s away: an eye break

    countUntilWarning();
    pass(10);
    ASSERT_TRUE(breaks->phase().is(State::Resting));
    breaks->deskDisplayChanged(true, clock.now(), 0);
    EXPECT_TRUE(breaks->phase().is(State::Counting));
    EXPECT_FALSE(screens.curtain);
    EXPECT_EQ(today().taken, 1);
}

TEST_F(BreakTimeline, clockJumpsFireNoBurstAndKeepTheDay)
{
    tick();
    tick(120);
    const double screen = today().screen;
    // A year forward counts two minutes, not a year of breaks.
    clock.advance(qint64(365) * 24 * 3600 * 1000);
    const QDateTime future = clock.now();
    tick();
    EXPECT_EQ(breaks->clock().sinceEye, 245);
    EXPECT_FALSE(breaks->phase().is(State::Warning));
    EXPECT_EQ(screens.pillsShown, 0);
    // Back to today: the earlier day still holds its time, and nothing is counted.
    clock.set(QDateTime(QDate(2025, 3, 5), QTime(10, 10)));
    tick();
    EXPECT_EQ(breaks->clock().sinceEye, 245);
    EXPECT_EQ(today().screen, screen);
    EXPECT_EQ(breaks->stats().day(future).screen, 120);
}

TEST_F(BreakTimeline, clockSetBackDuringAWarningWarnsAfresh)
{
    countUntilWarning();
    clock.advance(-3600 * 1000);
    tick(); // the warning's end is an hour away now
    ASSERT_TRUE(breaks->phase().is(State::Warning));
    EXPECT_LE(clock.now().msecsTo(breaks->phase().ends), 10000);
    pass(10);
    EXPECT_TRUE(breaks->phase().is(State::Resting));
}

TEST_F(BreakTimeline, restNowPicksTheFittingKind)
{
    tick();
    breaks->restNow();
    EXPECT_EQ(breaks->phase().kind, BreakKind::Eye);
    EXPECT_EQ(breaks->phase().origin, BreakOrigin::Manual);
    EXPECT_EQ(breaks->secondsSinceBreak(clock.now()), 0);
    pass(20);
    EXPECT_EQ(today().taken, 1);
    EXPECT_EQ(breaks->secondsSinceBreak(clock.now().addSecs(30)), 30);
}

TEST_F(BreakTimeline, statusTextCountsWholeMinutesUp)
{
    tick();
    for (int i = 0; i < 9; ++i)
        tick(120); // 1085 s counted
    EXPECT_EQ(breaks->statusText(), "Eye break in 2 min");
    tick(56); // 59 s left
    EXPECT_EQ(breaks->statusText(), "Eye break in 1 min");
    EXPECT_EQ(BreakController(BreakController::Services{defaults, clock}).statusText(), "Starting");
}

// The scheduler's tick lets the posture watch run only while nothing else
// needs the user, and asks the sound server only when all else allows.
class PostureGate : public BreakTimeline
{
protected:
    PostureGate()
    {
        watch = std::make_unique<PostureWatch>(PostureWatch::Services{
            defaults,
            [] { return CameraAccess::Authorized; },
            [this] { return std::make_unique<FakePostureCamera>(cameras); },
            nullptr,
        });
        breaks->setPosture(watch.get());
        defaults.setBool(BreakSettings::PostureOn, true);
    }

    std::shared_ptr<FakePostureCamera::Log> cameras = std::make_shared<FakePostureCamera::Log>();
    std::unique_ptr<PostureWatch> watch;
};

TEST_F(PostureGate, runsOnlyWhileNothingElseNeedsTheUser)
{
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        bool runs;
        bool asksAudio;
    };
    const Case cases[] = {
        {"all clear", [] {}, true, true},
        {"switched off", [this] { defaults.setBool(BreakSettings::PostureOn, false); }, false, false},
        {"breaks off does not matter",
         [this] { defaults.setBool(BreakSettings::On, false); },
         true,
         true},
        {"locked", [this] { sensors.locked = true; }, false, false},
        {"idle 30 s", [this] { sensors.idle = 30; }, false, false},
        {"idle 29 s", [this] { sensors.idle = 29; }, true, true},
        {"on a call", [this] { sensors.audioInput = true; }, false, true},
        {"outside office hours",
         [this] {
             defaults.setBool(BreakSettings::OfficeHours, true);
             defaults.setInteger(BreakSettings::OfficeStart, 0);
             defaults.setInteger(BreakSettings::OfficeEnd, 1);
         },
         false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        defaults.setBool(BreakSettings::PostureOn, true);
        defaults.setBool(BreakSettings::On, true);
        defaults.setBool(BreakSettings::OfficeHours, false);
        sensors = FakeBreakSensors();
        watch->stop();
        c.arrange();
        tick();
        EXPECT_EQ(watch->hasCamera(), c.runs);
        EXPECT_EQ(sensors.audioReads > 0, c.asksAudio);
    }
}

TEST_F(PostureGate, aWarningStopsTheWatchUntilTheBreakIsOver)
{
    tick();
    EXPECT_TRUE(watch->hasCamera());
    countUntilWarning();
    EXPECT_FALSE(watch->hasCamera());
    EXPECT_EQ(cameras->stopped, 1);
    pass(10);
    ASSERT_TRUE(breaks->phase().is(State::Resting));
    tick();
    EXPECT_FALSE(watch->hasCamera());
    pass(20);
    tick();
    EXPECT_TRUE(watch->hasCamera());
}
