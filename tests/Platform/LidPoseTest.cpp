/*
 * Drives the lid angle poller and the trigger that switches it on, using a fake sensor with
 * scripted readings. LidPose probes the sensor when it is built; start() then takes a threshold,
 * reads at once and polls on a timer, and onTiltBack fires when the angle reaches the threshold.
 * LidTrigger starts and stops that polling from the settings and from whether a display shows. The
 * tests call poll() themselves instead of waiting for the timer, so the order of the readings
 * decides each result.
 */
#include "Platform/LidPose.h"
#include "Core/Settings/Defaults.h"
#include "Platform/LidTrigger.h"
#include "Support/Fakes/FakeLidSensor.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The probe takes the first reading.
std::unique_ptr<FakeLidSensor> sensorWith(QList<std::optional<double>> readings,
                                          FakeLidSensor *&fake)
{
    auto sensor = std::make_unique<FakeLidSensor>();
    sensor->readings = std::move(readings);
    // The plain pointer is kept because the unique_ptr moves into the LidPose. It is valid only as
    // long as that pose lives.
    fake = sensor.get();
    return sensor;
}

} // namespace

TEST(LidPose, probeNeedsOneValidReading)
{
    struct Case
    {
        const char *name;
        bool present;
        std::optional<double> first;
        bool probed;
    };
    // 180 is accepted and 181 refused, which fixes the upper end of the valid range.
    const Case cases[] = {
        {"a readable sensor", true, 100, true},
        {"flat open is valid", true, 180, true},
        {"above 180", true, 181, false},
        {"a failed read", true, std::nullopt, false},
        {"no sensor", false, 100, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeLidSensor *fake = nullptr;
        auto sensor = sensorWith({c.first}, fake);
        sensor->present = c.present;
        LidPose pose(std::move(sensor));
        EXPECT_EQ(pose.isProbed(), c.probed);
        EXPECT_FALSE(fake->isOpen) << "the probe closes the sensor again";

        // Starting a pose whose probe failed must do nothing, so callers may call start() without
        // asking first.
        pose.start(130);
        EXPECT_EQ(pose.isRunning(), c.probed);
        if (!c.probed) {
            EXPECT_EQ(pose.angle(), std::nullopt);
        }
    }
}

TEST(LidPose, pollsReadsAndFiresOnEachTiltBack)
{
    FakeLidSensor *fake = nullptr;
    // The probe takes the first 100, start() the second, and the seven polls below one each from
    // 110 on.
    LidPose pose(sensorWith({100, 100, 110, 131, 181, 128, 131, 124, 130}, fake));
    ASSERT_TRUE(pose.isProbed());
    int tilts = 0;
    pose.onTiltBack = [&] { ++tilts; };
    QSignalSpy angles(&pose, &LidPose::angleChanged);

    pose.start(130);
    ASSERT_TRUE(pose.isRunning());
    const auto *timer = pose.findChild<QTimer *>();
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->interval(), LidPose::PollMilliseconds);
    EXPECT_EQ(pose.angle(), 100) << "the first reading comes at once";
    EXPECT_TRUE(fake->isOpen);

    pose.poll(); // 110
    pose.poll(); // 131
    EXPECT_EQ(tilts, 1);
    pose.poll(); // 181: no reading, and the sensor is found afresh next time
    EXPECT_EQ(pose.angle(), std::nullopt);
    EXPECT_FALSE(fake->isOpen);
    // Noted after the bad reading, so the one extra open belongs to the next poll.
    const int opens = fake->opens;
    pose.poll(); // 128
    EXPECT_EQ(fake->opens, opens + 1);
    EXPECT_EQ(pose.angle(), 128);
    pose.poll(); // 131: not re-armed, 128 is not below 125
    EXPECT_EQ(tilts, 1);
    // 124 is below 125, five degrees under the threshold, so the tilt is armed again. The 130
    // after it fires, which shows that reaching the threshold is enough.
    pose.poll(); // 124
    pose.poll(); // 130
    EXPECT_EQ(tilts, 2);
    // The eight changes are 100, 110, 131, no angle, 128, 131, 124 and 130. The probe's reading
    // came before the spy existed.
    EXPECT_EQ(angles.count(), 8);

    pose.stop();
    EXPECT_FALSE(pose.isRunning());
    EXPECT_FALSE(fake->isOpen);
    EXPECT_EQ(pose.angle(), std::nullopt);
}

TEST(LidTrigger, runsOnlyWhileWantedAndNoDisplayShows)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    FakeLidSensor *fake = nullptr;
    LidPose pose(sensorWith({100}, fake));
    int tilts = 0;
    LidTrigger trigger(defaults, pose, [&] { ++tilts; });
    EXPECT_FALSE(pose.isRunning()) << "lidStart is off by default";

    defaults.setBool("lidStart", true);
    EXPECT_TRUE(pose.isRunning());
    // Nothing has set lidThreshold yet, so 130 is its default.
    EXPECT_EQ(trigger.runningThreshold(), 130);

    defaults.setDouble("lidThreshold", 145);
    EXPECT_EQ(trigger.runningThreshold(), 145);
    // A new threshold has to reach the pose that is already running, not just the trigger's own
    // answer.
    EXPECT_EQ(pose.tilt().threshold, 145);

    trigger.setDisplayShowing(true);
    EXPECT_FALSE(pose.isRunning());
    // Empty although 145 is still stored: this tells the threshold in force, not the setting.
    EXPECT_EQ(trigger.runningThreshold(), std::nullopt);
    trigger.setDisplayShowing(false);
    EXPECT_TRUE(pose.isRunning());
    EXPECT_EQ(trigger.runningThreshold(), 145);

    // The tilt reaches the owner.
    fake->readings = {100, 150};
    // At a threshold of 145 the first poll reads 100 and the second 150, so only the second one
    // fires.
    pose.poll();
    pose.poll();
    EXPECT_EQ(tilts, 1);

    defaults.setBool("lidStart", false);
    EXPECT_FALSE(pose.isRunning());
}

TEST(LidTrigger, withoutTheSensorTheLidOptionsAreIgnored)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    // With the option on and no display showing, the failed probe is all that keeps the pose from
    // running.
    defaults.setBool("lidStart", true);
    FakeLidSensor *fake = nullptr;
    auto sensor = sensorWith({}, fake);
    sensor->present = false;
    LidPose pose(std::move(sensor));
    LidTrigger trigger(defaults, pose, [] {});
    EXPECT_FALSE(pose.isRunning());
    EXPECT_EQ(trigger.runningThreshold(), std::nullopt);
    EXPECT_EQ(fake->opens, 0);
}
