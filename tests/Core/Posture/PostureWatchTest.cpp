/*
 * Checks how the watch ties a camera, the posture rules, the stored baseline, the edge fog and the
 * chime together. Tests drive it from two sides: update, stop and relearn are called on the watch,
 * while the fake camera's running and sample callbacks play the hardware. Time is the number
 * passed with each sample, so minutes of watching take no real time. Results are read from the
 * watch's state and status text, the fake fog, the chime counter and a log shared by the cameras.
 */
#include "Core/Posture/PostureWatch.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Settings/SettingsTable.h"
#include "Support/Fakes/FakePostureCamera.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using State = PostureWatch::State;

const QString BaselineKey = QString::fromLatin1(SettingKey::postureBaseline);
const PostureSample Upright{0.5, 0.2, 0.3};
// Only the centre differs from Upright, 0.38 against 0.5. The eyes stay open at 0.3, so a fog in
// the slouch tests comes from posture and not from blinking.
const PostureSample Slouched{0.38, 0.2, 0.3};

// A watch with a scripted camera, a fake fog and a counted chime.
class PostureWatchTest : public ::testing::Test
{
protected:
    PostureWatchTest()
    {
        registerAll(defaults);
        make();
    }

    void make()
    {
        // The old watch goes first, so two watches never share the fog and settings. Calling make
        // again plays a restart of the program, since defaults keeps what was stored.
        watch.reset();
        watch = std::make_unique<PostureWatch>(PostureWatch::Services{
            defaults,
            [this] { return access; },
            [this] {
                // The watch owns the camera. The raw pointer lets the test fire its callbacks and
                // is valid only while the watch keeps that camera; each new camera replaces it.
                auto made = std::make_unique<FakePostureCamera>(log);
                camera = made.get();
                return made;
            },
            &fog,
            [this] { ++chimes; },
        });
    }

    // Starts a camera and lets it report running.
    void run()
    {
        watch->update(true);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(camera, nullptr);
        camera->running(true);
        ASSERT_EQ(watch->state(), State::Running);
    }

    // One sample every `step` seconds from `from` up to `to`.
    void feed(const std::optional<PostureSample> &sample, double from, double to, double step = 0.5)
    {
        // The small margin keeps the sample at `to` itself even if adding up the steps overshoots
        // slightly.
        for (double t = from; t <= to + 1e-9; t += step)
            camera->sample(sample, t);
    }

    void learn()
    {
        // From 0 to 4.5 in half seconds makes ten samples, just the number of faces needed to
        // learn.
        feed(Upright, 0, 4.5);
        ASSERT_TRUE(watch->learned());
    }

    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    CameraAccess access = CameraAccess::Authorized;
    // Shared by all cameras of a test, so the counts go on when one camera is replaced by another.
    std::shared_ptr<FakePostureCamera::Log> log = std::make_shared<FakePostureCamera::Log>();
    FakePostureCamera *camera = nullptr;
    FakeEdgeFog fog;
    int chimes = 0;
    // Declared last and therefore destroyed first, while the settings, fog and counter it refers
    // to still exist.
    std::unique_ptr<PostureWatch> watch;
};

TEST_F(PostureWatchTest, learnsStoresAndReadsTheBaselineBack)
{
    run();
    EXPECT_EQ(watch->statusText(), "Learning your upright posture");
    // Nine faces, one short of a baseline.
    feed(Upright, 0, 4.0);
    EXPECT_FALSE(watch->learned());
    camera->sample(Upright, 4.5); // the tenth face
    EXPECT_TRUE(watch->learned());
    EXPECT_EQ(watch->statusText(), "Watching");
    const std::optional<QByteArray> stored = defaults.storedData(BaselineKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(PostureJudge::Baseline::fromJson(*stored), (PostureJudge::Baseline{0.5, 0.2}));

    make(); // the next launch
    EXPECT_TRUE(watch->learned());
    run();
    EXPECT_EQ(watch->statusText(), "Watching");
}

TEST_F(PostureWatchTest, aHeldSlouchFogsAndSittingUpClearsWithTheChime)
{
    run();
    learn();
    // The slouch starts at 5 s, so 19.5 s is 14.5 s of it and the sample at 20 s completes the 15
    // s.
    feed(Slouched, 5, 19.5);
    EXPECT_TRUE(fog.shown.isEmpty()) << "a slouch must be held 15 s";
    camera->sample(Slouched, 20);
    ASSERT_EQ(fog.shown, QList<FogReason>{FogReason::Posture});
    EXPECT_EQ(watch->fog(), FogReason::Posture);
    EXPECT_EQ(watch->statusText(), "Asking you to sit up");
    EXPECT_EQ(log->intervals.last(), PostureWatch::Interval);

    feed(Upright, 20.5, 22);
    EXPECT_FALSE(watch->fog());
    EXPECT_EQ(fog.hides, 1);
    EXPECT_EQ(chimes, 1);
    EXPECT_EQ(watch->statusText(), "Watching");
}

TEST_F(PostureWatchTest, tooFewBlinksFogAndReadFasterUntilABlink)
{
    run();
    learn();
    // Two minutes of open eyes without a blink, from 5 s to 125 s.
    feed(Upright, 5, 125);
    ASSERT_EQ(fog.shown, QList<FogReason>{FogReason::Blink});
    EXPECT_EQ(watch->statusText(), "Asking you to blink");
    EXPECT_EQ(log->intervals.last(), PostureWatch::BlinkInterval);

    PostureSample closed = Upright;
    closed.openness = 0.05;
    camera->sample(closed, 125.125);
    EXPECT_FALSE(watch->fog());
    EXPECT_EQ(chimes, 1);
    EXPECT_EQ(log->intervals.last(), PostureWatch::Interval);
}

TEST_F(PostureWatchTest, aFaceLostTenSecondsClearsTheFogSilently)
{
    run();
    learn();
    feed(Slouched, 5, 20);
    ASSERT_EQ(watch->fog(), FogReason::Posture);
    // The last face was seen at 20 s. The sample at 30 s is exactly ten seconds later and still
    // within the limit; the one at 30.5 s is past it.
    feed(std::nullopt, 20.5, 30);
    EXPECT_TRUE(watch->fog()) << "ten seconds is not yet lost";
    camera->sample(std::nullopt, 30.5);
    EXPECT_FALSE(watch->fog());
    EXPECT_EQ(fog.hides, 1);
    EXPECT_EQ(chimes, 0);
    EXPECT_TRUE(watch->learned()) << "the baseline stays";
}

TEST_F(PostureWatchTest, aFailingCameraIsUnavailableAndTriedAgainNextTick)
{
    watch->update(true);
    EXPECT_EQ(watch->statusText(), "Starting camera");
    camera->running(false);
    EXPECT_EQ(watch->state(), State::Unavailable);
    EXPECT_EQ(watch->statusText(), "Camera unavailable");
    EXPECT_EQ(log->stopped, 1);
    EXPECT_FALSE(watch->hasCamera());

    // The failed camera was already let go, so the next tick makes a second one.
    watch->update(true);
    EXPECT_EQ(log->made, 2);
    EXPECT_EQ(watch->state(), State::Starting);
    camera->running(true);
    EXPECT_EQ(watch->state(), State::Running);
    // Lost after a good start: the same.
    camera->running(false);
    EXPECT_EQ(watch->statusText(), "Camera unavailable");
}

TEST_F(PostureWatchTest, callbacksOfAReplacedCameraAreIgnored)
{
    watch->update(true);
    // Copies are needed because the camera that holds these callbacks is given up by
    // update(false).
    FakePostureCamera::OnRunning oldRunning = camera->running;
    FakePostureCamera::OnSample oldSample = camera->sample;
    watch->update(false);
    EXPECT_EQ(watch->state(), State::Paused);
    watch->update(true);
    // If this late report counted, the new camera would be marked unavailable although it is still
    // starting.
    oldRunning(false);
    EXPECT_EQ(watch->state(), State::Starting);
    camera->running(true);
    // Ten upright faces would be enough to learn a baseline, so a single pass through the old
    // callback's guard is not what is tested here, but a full set.
    for (int i = 0; i < 10; ++i)
        oldSample(Upright, i);
    EXPECT_FALSE(watch->learned());
}

TEST_F(PostureWatchTest, updatesStartOneCameraAndPauseOnlyWhenRunning)
{
    watch->update(false);
    EXPECT_EQ(log->made, 0);
    EXPECT_EQ(fog.hides, 0);
    watch->update(true);
    watch->update(true);
    EXPECT_EQ(log->made, 1);
    EXPECT_EQ(log->started, 1);
}

TEST_F(PostureWatchTest, accessDecidesTheStatusAndPauses)
{
    struct Case
    {
        CameraAccess access;
        const char *status;
    };
    // Authorized comes last on purpose of order: the loop leaves its value in access, and run()
    // below needs it to start a camera.
    const Case cases[] = {
        {CameraAccess::NotDetermined, "Camera not asked yet"},
        {CameraAccess::Restricted, "Camera not allowed"},
        {CameraAccess::Denied, "Camera not allowed"},
        {CameraAccess::Authorized, "Paused while you're away or on a call"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.access));
        access = c.access;
        watch->stop();
        EXPECT_EQ(watch->statusText(), c.status);
    }

    run();
    learn();
    feed(Slouched, 5, 20);
    ASSERT_TRUE(watch->fog());
    access = CameraAccess::Denied;
    // The caller still asks for watching, but access is asked again on this tick and wins. The
    // stop count of 1 also shows that the stops in the loop, made without a camera, were not
    // counted.
    watch->update(true);
    EXPECT_EQ(watch->state(), State::Paused);
    EXPECT_FALSE(watch->fog());
    EXPECT_EQ(log->stopped, 1);
    EXPECT_EQ(chimes, 0);
}

TEST_F(PostureWatchTest, relearnDropsAPostureFogButKeepsABlinkFog)
{
    run();
    learn();
    feed(Slouched, 5, 20);
    ASSERT_EQ(watch->fog(), FogReason::Posture);
    watch->relearn();
    EXPECT_FALSE(watch->fog());
    EXPECT_EQ(chimes, 0);
    EXPECT_FALSE(defaults.storedData(BaselineKey));
    EXPECT_EQ(watch->statusText(), "Learning your upright posture");
    // Ten new faces, needed because relearn also removed the stored baseline.
    feed(Upright, 20.5, 25);
    EXPECT_EQ(watch->statusText(), "Watching");

    // This stretch is only 104.5 s long, less than the two minutes a stare takes. The open eyes
    // before the relearn count as well, so relearning doesn't restart the stare.
    feed(Upright, 25.5, 130);
    ASSERT_EQ(watch->fog(), FogReason::Blink);
    watch->relearn();
    EXPECT_EQ(watch->fog(), FogReason::Blink);
    EXPECT_EQ(watch->statusText(), "Asking you to blink");
}

TEST_F(PostureWatchTest, stoppingForABreakClearsSilentlyAndKeepsTheBaseline)
{
    run();
    learn();
    feed(Slouched, 5, 20);
    ASSERT_TRUE(watch->fog());
    watch->stop();
    EXPECT_EQ(watch->state(), State::Paused);
    EXPECT_FALSE(watch->fog());
    EXPECT_EQ(chimes, 0);
    EXPECT_TRUE(watch->learned());
    watch->stop(); // twice is harmless
    EXPECT_EQ(log->stopped, 1);
}

} // namespace
