/*
 * Follows a stored countdown from launch to its end in real time. The encoded TimerRun lies in the
 * settings before launch() re-arms it; its end must then show as a job, as a notification on a
 * private bus and as a sound on a fake output. The application and the fake notification server
 * use separate named connections to that bus.
 */
#include "App/AppController.h"
#include "Support/FakePlatform.h"

#include "Core/Timers/TimerRun.h"
#include "Core/Timers/TimerStore.h"
#include "Platform/Linux/FreedesktopNotifications.h"
#include "Support/FakeNotificationServer.h"
#include "Support/Fakes/FakeAudioOutput.h"
#include "Support/Fakes/FakeAwakeState.h"
#include "Support/Fakes/FakeBatterySource.h"
#include "Support/Fakes/FakeCallDetector.h"
#include "Support/Fakes/FakeDeskWindowing.h"
#include "Support/Fakes/FakeIdleTime.h"
#include "Support/Fakes/FakePowerState.h"
#include "Support/Fakes/FakeScreenLock.h"
#include "Support/PrivateBus.h"
#include "UI/Display/DisplayController.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A countdown stored as running by an earlier launch finishes while the
// display shows: the finished job plays its sound and the desktop is told.
TEST(TimerEndToEnd, AStoredCountdownFinishesWhileTheDisplayShows)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    // The server is on the bus before the application exists, so no notification can come too
    // early for it.
    QDBusConnection serverBus = QDBusConnection::connectToBus(bus.address(), u"e2e-server"_qs);
    FakeNotificationServer server;
    ASSERT_TRUE(server.registerOn(serverBus));

    QTemporaryDir config;
    qputenv("VELMARCH_CONFIG_DIR", config.path().toUtf8());
    // Only observes: the output belongs to whoever called makeAudio, and this stays null until
    // that call.
    FakeAudioOutput *audio = nullptr;
    const QString address = bus.address();
    {
        // The inner block destroys the application before the variable is unset and the
        // connections are closed.
        AppController app([&audio, address] {
            PlatformServices services = fakePlatform();
            services.makeAudio = [&audio] {
                auto output = std::make_unique<FakeAudioOutput>();
                audio = output.get();
                return output;
            };
            // Replaces the notifications of the fake platform with the real client, so the message
            // does cross the bus.
            services.notifications = std::make_unique<FreedesktopNotifications>(
                QDBusConnection::connectToBus(address, u"e2e-client"_qs));
            return services;
        });
        app.defaults().setBool("welcomeSeen", true);
        // Night would keep the display quiet.
        app.defaults().setString("nightMode", "off");
        // One minute, started 56 s ago by the last launch.
        TimerRun run;
        // 60 s less the 56 s already gone leaves about 4 s, which the launch and the checks up to
        // the wait must fit into.
        run.minutes = 1;
        run.start(QDateTime::currentDateTimeUtc().addSecs(-56));
        app.defaults().setData(TimerRun::Key, run.encoded());

        app.launch();
        ASSERT_NE(app.timers(), nullptr);
        EXPECT_TRUE(app.timers()->finishArmed()) << "re-armed at launch";
        static_cast<FakeIdleTime &>(*app.platform().idle).idle = std::chrono::minutes(5);
        app.display()->show(DisplayController::Start::ByUser);
        ASSERT_NE(app.display()->window(), nullptr);
        ASSERT_TRUE(server.requests.isEmpty()) << "launch took too long for this test";

        const auto finished = [&app] {
            for (const Job &job : app.jobs().jobs()) {
                if (job.id == TimerStore::JobID)
                    return true;
            }
            return false;
        };
        // With about 4 s to run, the limit leaves some 6 s to spare.
        ASSERT_TRUE(QTest::qWaitFor(finished, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests.isEmpty(); }, 5000));
        EXPECT_EQ(server.requests.first().summary, u"Time's up · 1 min timer"_qs);
        // Tested for null first, as the output may not have been made yet.
        ASSERT_TRUE(QTest::qWaitFor([&] { return audio && audio->starts > 0; }, 5000))
            << "the finished job plays its sound";
        EXPECT_TRUE(app.timers()->run().isFinished(QDateTime::currentDateTimeUtc()));

        app.display()->dismiss(DisplayController::Lock::No);
    }
    qunsetenv("VELMARCH_CONFIG_DIR");
    QDBusConnection::disconnectFromBus(u"e2e-client"_qs);
    QDBusConnection::disconnectFromBus(u"e2e-server"_qs);
}

} // namespace
