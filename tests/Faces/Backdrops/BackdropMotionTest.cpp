/*
 * Checks when backdrops may move and who keeps the power watcher running.
 * BackdropMotion::isStopped is the plain rule; a BackdropMotion applies it to its own flags and to
 * the readings of a shared BackdropPower. While it could play it counts as a follower, and
 * BackdropPower watches the system as long as it has followers. The fakes replace the battery and
 * the power state, and news is delivered by announcing it after the battery was set.
 */
#include "Faces/Backdrops/BackdropMotion.h"
#include "Faces/Backdrops/BackdropPower.h"

#include "Support/Fakes/FakeBatterySource.h"
#include "Support/Fakes/FakePowerState.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using Reading = BatterySource::Reading;

TEST(BackdropMotion, motionRule)
{
    struct Case
    {
        const char *name;
        bool visible;
        bool reduceMotion;
        bool lowPower;
        std::optional<Reading> battery;
        bool stopped;
    };
    // On battery the limit is inclusive: 21 % moves and 20 % stops. The third field of Reading is
    // true in the mains rows, and there the charge does not matter. A missing battery never stops
    // motion by itself.
    const Case cases[] = {
        {"visible on mains moves", true, false, false, Reading{100, false, true}, false},
        {"no battery only obeys the other rules", true, false, false, std::nullopt, false},
        {"hidden or covered", false, false, false, std::nullopt, true},
        {"reduce motion", true, true, false, std::nullopt, true},
        {"low-power mode", true, false, true, std::nullopt, true},
        {"battery at 21 % moves", true, false, false, Reading{21, false, false}, false},
        {"battery at 20 % freezes", true, false, false, Reading{20, false, false}, true},
        {"battery at 5 % freezes", true, false, false, Reading{5, false, false}, true},
        {"20 % on mains moves", true, false, false, Reading{20, true, true}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BackdropMotion::isStopped(c.visible, c.reduceMotion, c.lowPower, c.battery),
                  c.stopped);
    }
}

TEST(BackdropPower, watchesOnlyWhileFollowed)
{
    FakeBatterySource battery;
    FakePowerState state;
    BackdropPower power(battery, state);
    // Without followers the answer is true, the cautious value, although the state reports normal
    // power as soon as somebody follows.
    EXPECT_TRUE(power.lowPower());

    // Without followers there is nothing to refresh.
    power.refresh();
    EXPECT_TRUE(power.lowPower());
    // A stop() without a start() must leave the count at 0. If it fell to -1, the next start()
    // would bring it to 0 and nothing would be watched.
    power.stop();
    EXPECT_EQ(power.followers(), 0);

    // Starts are counted, so the first of the two stops below changes nothing and the second ends
    // the watching.
    power.start();
    power.start();
    EXPECT_TRUE(state.watching);
    EXPECT_FALSE(power.lowPower());
    power.stop();
    EXPECT_TRUE(state.watching);
    EXPECT_FALSE(power.lowPower());
    power.stop();
    EXPECT_FALSE(state.watching);
    EXPECT_TRUE(power.lowPower());

    // News while nobody follows is ignored.
    battery.set(Reading{50, false, false});
    state.announcePowerSource();
    EXPECT_EQ(power.battery(), std::nullopt);
}

TEST(BackdropPower, unchangedReadingsCauseNoRedraw)
{
    FakeBatterySource battery;
    battery.set(Reading{80, false, false});
    FakePowerState state;
    BackdropPower power(battery, state);
    QSignalSpy changed(&power, &BackdropPower::changed);
    power.start();
    // The first start() reads the current values and reports them once.
    EXPECT_EQ(changed.count(), 1);
    state.announcePowerSource();
    // Low power was already false and the battery is still at 80, so neither piece of news is a
    // change.
    state.setLowPower(false);
    EXPECT_EQ(changed.count(), 1);
    battery.set(Reading{79, false, false});
    state.announcePowerSource();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(power.battery()->percent, 79);
}

TEST(BackdropMotion, followsBatteryAndLowPower)
{
    FakeBatterySource battery;
    battery.set(Reading{21, false, false});
    FakePowerState state;
    BackdropPower power(battery, state);
    // A new motion counts as visible and starts following in its constructor, with no further
    // call.
    BackdropMotion motion(power);
    QSignalSpy playing(&motion, &BackdropMotion::playingChanged);
    EXPECT_TRUE(motion.isPlaying());
    EXPECT_EQ(power.followers(), 1);

    battery.set(Reading{20, false, false});
    state.announcePowerSource();
    EXPECT_FALSE(motion.isPlaying());
    battery.set(Reading{20, true, true});
    state.announcePowerSource();
    EXPECT_TRUE(motion.isPlaying());
    state.setLowPower(true);
    EXPECT_FALSE(motion.isPlaying());
    state.setLowPower(false);
    EXPECT_TRUE(motion.isPlaying());
    // One signal per turn: stopped at 20 %, playing on mains, stopped by low power, playing again.
    EXPECT_EQ(playing.count(), 4);
}

TEST(BackdropMotion, hiddenOrReducedStopsFollowing)
{
    FakeBatterySource battery;
    FakePowerState state;
    BackdropPower power(battery, state);
    {
        // Both motions live in an inner scope because they refer to power and must go before it.
        // When the scope ends only they can hold followers, so the count has to fall to 0.
        BackdropMotion first(power);
        BackdropMotion second(power);
        EXPECT_EQ(power.followers(), 2);
        // A hidden motion cannot play whatever the battery says, so it gives up its place while
        // the other one keeps the watcher alive.
        first.setVisible(false);
        EXPECT_FALSE(first.isPlaying());
        EXPECT_TRUE(second.isPlaying());
        EXPECT_EQ(power.followers(), 1);
        second.setReduceMotion(true);
        EXPECT_FALSE(second.isPlaying());
        EXPECT_EQ(power.followers(), 0);
        EXPECT_FALSE(state.watching);
        second.setReduceMotion(false);
        EXPECT_TRUE(second.isPlaying());
        EXPECT_EQ(power.followers(), 1);
    }
    // Destroyed followers let go of the watcher.
    EXPECT_EQ(power.followers(), 0);
    EXPECT_FALSE(state.watching);
}
