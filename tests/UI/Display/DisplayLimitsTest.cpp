/*
 * Drives a DisplayLimits by hand: the tests start it, move a manual clock, swap the fake battery's
 * reading, call check() and count the reached signals. Time passes only through advance(), so a
 * limit can be probed a second before its edge and exactly on it. The battery tests first store
 * "0" for displayOffHours, which takes the hours limit out of play.
 */
#include "UI/Display/DisplayLimits.h"

#include "Core/Settings/Defaults.h"
#include "Support/Fakes/FakeBatterySource.h"
#include "Support/ManualClock.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

struct Rig
{
    QTemporaryDir folder;
    Defaults defaults{folder.path()};
    FakeBatterySource battery;
    ManualClock clock{QDateTime(QDate(2024, 3, 1), QTime(9, 0), QTimeZone::utc())};
    DisplayLimits limits{defaults, battery, clock};
    QSignalSpy reached{&limits, &DisplayLimits::reached};

    void onBattery(int percent) { battery.set(BatterySource::Reading{percent, false, false, -1}); }
    void onMains() { battery.set(BatterySource::Reading{80, true, true, -1}); }
    void advance(int seconds) { clock.advance(qint64(seconds) * 1000); }
};

} // namespace

TEST(DisplayLimits, theBatteryTimeCountsFromTheFirstCheckThatSawIt)
{
    Rig rig;
    rig.defaults.setString("displayOffHours", "0");
    rig.limits.start(rig.clock.now());
    rig.advance(600);
    rig.onBattery(80);
    rig.limits.check();
    // The count began at the check 600 s after start(), so this is 1799 s on battery. Counted from
    // start() it would be 2399 s and already over the 1800 s limit.
    rig.advance(1799);
    rig.limits.check();
    EXPECT_EQ(rig.reached.count(), 0) << "30 minutes since the battery was first seen";
    rig.advance(1);
    rig.limits.check();
    EXPECT_EQ(rig.reached.count(), 1);
    EXPECT_FALSE(rig.limits.isWatching());
    rig.limits.check();
    EXPECT_EQ(rig.reached.count(), 1) << "reported once";
}

TEST(DisplayLimits, mainsPowerAndANewDisplayForgetTheBattery)
{
    Rig rig;
    rig.defaults.setString("displayOffHours", "0");
    rig.limits.start(rig.clock.now());
    rig.onBattery(80);
    rig.limits.check();
    rig.advance(1500);
    rig.onMains();
    rig.limits.check();
    rig.onBattery(80);
    rig.advance(10);
    rig.limits.check();
    // This check falls 2110 s after the battery was first seen but only 600 s after the check that
    // saw it again.
    rig.advance(600);
    rig.limits.check();
    EXPECT_EQ(rig.reached.count(), 0) << "the charger restarted the count";

    rig.limits.start(rig.clock.now());
    // A count kept from before the restart would stand at 2390 s here and fire.
    rig.advance(1790);
    rig.limits.check();
    EXPECT_EQ(rig.reached.count(), 0) << "a new display starts its own count";
    rig.advance(10);
    rig.limits.check();
    EXPECT_EQ(rig.reached.count(), 1);
}

TEST(DisplayLimits, aStoppedWatchNeverEndsTheDisplay)
{
    Rig rig;
    rig.limits.start(rig.clock.now());
    rig.limits.stop();
    // Five hours is past the four-hour default, which applies because displayOffHours is not
    // stored.
    rig.advance(5 * 3600);
    rig.limits.check();
    EXPECT_EQ(rig.reached.count(), 0);
}
