/*
 * Posts notifications over a private bus and checks the request a fake server records, then posts
 * with no server and with no connection. Qt keeps connections by name for the whole process, so
 * the tests disconnect the names they opened.
 */
#include "Platform/Linux/FreedesktopNotifications.h"

#include "Support/FakeNotificationServer.h"
#include "Support/PrivateBus.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(NotificationsTest, PostsTitleWithAlarmSound)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection server = QDBusConnection::connectToBus(bus.address(), u"notify-server"_qs);
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), u"notify-client"_qs);
    FakeNotificationServer fake;
    ASSERT_TRUE(fake.registerOn(server));

    FreedesktopNotifications notifications(client);
    notifications.post(u"Time's up · 5 min timer"_qs);
    // The wait runs the event loop, which the fake server needs to receive the call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fake.requests.isEmpty(); }, 5000));
    const FakeNotificationServer::Request &request = fake.requests.first();
    EXPECT_EQ(request.appName, u"Velmarch"_qs);
    // Zero asks for a new notification instead of replacing an earlier one.
    EXPECT_EQ(request.replacesId, 0u);
    EXPECT_EQ(request.summary, u"Time's up · 5 min timer"_qs);
    EXPECT_TRUE(request.body.isEmpty());
    EXPECT_TRUE(request.actions.isEmpty());
    EXPECT_EQ(request.hints.value(u"sound-name"_qs).toString(), u"alarm-clock-elapsed"_qs);
    // -1 leaves the time on screen to the server.
    EXPECT_EQ(request.expireTimeout, -1);

    QDBusConnection::disconnectFromBus(u"notify-server"_qs);
    QDBusConnection::disconnectFromBus(u"notify-client"_qs);
}

TEST(NotificationsTest, NoServerIsSilence)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), u"notify-lonely"_qs);
    FreedesktopNotifications notifications(client);
    notifications.post(u"Pomodoro · back to focus"_qs);
    // Leaves time for the bus's error reply to come back and be handled while the object still
    // exists.
    QTest::qWait(100);
    // This name was never connected. The temporary is gone at the end of the statement, right
    // after its post.
    FreedesktopNotifications(QDBusConnection(u"not-connected"_qs)).post(u"x"_qs);
    QDBusConnection::disconnectFromBus(u"notify-lonely"_qs);
}

} // namespace
