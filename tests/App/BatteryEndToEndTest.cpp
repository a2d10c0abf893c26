#include "Support/StagedApp.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 30000;
const QString UPower = u"org.freedesktop.UPower"_qs;

// The staged application showing the away face by idle, with a fake UPower as the system's
// power daemon on the test's private bus.
class Battery : public StagedApp
{
protected:
    void SetUp() override
    {
        stage(R"({"idleMinutes": 1, "welcomeSeen": true, "currentFace": "away"})", {"dbus-daemon"});
        if (!staged())
            return;
        m_upower.setProgram(u"/usr/bin/python3"_qs);
        m_upower.setArguments(
            {u"-m"_qs, u"dbusmock"_qs, u"--session"_qs, u"--template"_qs, u"upower"_qs});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, m_bus->address());
        m_upower.setProcessEnvironment(env);
        m_upower.start();
        m_peer = QDBusConnection::connectToBus(m_bus->address(), u"battery-peer"_qs);
        const QDeadlineTimer deadline(WaitMs);
        while (!m_peer.interface()->isServiceRegistered(UPower) && !deadline.hasExpired()
               && m_upower.state() != QProcess::NotRunning)
            m_upower.waitForFinished(50);
        if (!m_peer.interface()->isServiceRegistered(UPower))
            GTEST_SKIP() << "python3-dbusmock is not installed";
    }

    void TearDown() override
    {
        StagedApp::TearDown();
        m_upower.terminate();
        m_upower.waitForFinished(WaitMs);
        QDBusConnection::disconnectFromBus(u"battery-peer"_qs);
    }

    QDBusMessage mock(const QString &method, const QVariantList &arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(UPower,
                                                           u"/org/freedesktop/UPower"_qs,
                                                           u"org.freedesktop.DBus.Mock"_qs,
                                                           method);
        call.setArguments(arguments);
        return m_peer.call(call, QDBus::Block, WaitMs);
    }

    // Adds a battery to the fake daemon by this method of its template.
    void addBattery(const QString &method, double percent, qint64 seconds)
    {
        const QDBusMessage added = mock(method, {u"bat0"_qs, u"Battery"_qs, percent, seconds});
        ASSERT_EQ(added.type(), QDBusMessage::ReplyMessage) << added.errorMessage().toStdString();
        m_battery = added.arguments().value(0).toString();
    }

    void setBattery(const QVariantMap &properties)
    {
        const QDBusMessage set = mock(u"SetDeviceProperties"_qs,
                                      {QVariant::fromValue(QDBusObjectPath(m_battery)), properties});
        ASSERT_NE(set.type(), QDBusMessage::ErrorMessage) << set.errorMessage().toStdString();
    }

    // Launches the application with the fake daemon on its system bus and
    // waits for idle to open the display.
    void launchOnAway()
    {
        QProcessEnvironment env = stagedEnvironment();
        env.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_qs, m_bus->address());
        env.insert(u"VELMARCH_IDLE_SECONDS_FOR_TESTS"_qs, u"1"_qs);
        env.insert(u"QT_LOGGING_RULES"_qs, u"velmarch.*.debug=true"_qs);
        ASSERT_NO_FATAL_FAILURE(launch(env, WaitMs));
        ASSERT_TRUE(appSays(u"display opened on away, by idle"_qs)) << m_output.toStdString();
    }

    QProcess m_upower;
    QDBusConnection m_peer{u"battery-peer"_qs};
    QString m_battery;
};

} // namespace

// Unplugged at 15 %, the daemon tells of the battery discharging before it tells that the
// machine runs on battery: the charge is no longer shown, and never as charged.
TEST_F(Battery, aChargeUnpluggedGoesInsteadOfReadingAsCharged)
{
    if (!staged())
        return;
    ASSERT_NO_FATAL_FAILURE(addBattery(u"AddChargingBattery"_qs, 15.0, 3600));
    ASSERT_NO_FATAL_FAILURE(launchOnAway());
    ASSERT_TRUE(appSays(u"battery Charging · 15% · 1 h 0 min to full"_qs))
        << m_output.toStdString();

    ASSERT_NO_FATAL_FAILURE(setBattery({{u"State"_qs, 2u}}));
    // The face lists its jobs anew at the next reading of the battery.
    ASSERT_TRUE(appSays(u"away face shows"_qs)) << m_output.toStdString();
    QDBusMessage set = QDBusMessage::createMethodCall(UPower,
                                                      u"/org/freedesktop/UPower"_qs,
                                                      u"org.freedesktop.DBus.Properties"_qs,
                                                      u"Set"_qs);
    set.setArguments({UPower, u"OnBattery"_qs, QVariant::fromValue(QDBusVariant(true))});
    const QDBusMessage onBattery = m_peer.call(set, QDBus::Block, WaitMs);
    ASSERT_NE(onBattery.type(), QDBusMessage::ErrorMessage)
        << onBattery.errorMessage().toStdString();
    // Two readings more, a tick of three seconds apart.
    QTest::qWait(7000);
    m_output += QString::fromUtf8(m_app.readAll());
    EXPECT_FALSE(m_output.contains(u"Charged"_qs)) << m_output.toStdString();
    const QRegularExpression last(
        u"away face shows ([0-9]+) jobs:([^\\n]*)\\n(?![\\s\\S]*away face shows)"_qs);
    EXPECT_EQ(last.match(m_output).captured(1), u"0"_qs) << m_output.toStdString();
}

// On a charger too weak to keep up the daemon says the machine is not on battery while the
// battery runs down: the display starts by idle with "also on battery" off, and a charge that
// turns to running down goes, as at an unplug.
TEST_F(Battery, aWeakChargerIsMainsPowerButEndsTheCharge)
{
    if (!staged())
        return;
    ASSERT_NO_FATAL_FAILURE(addBattery(u"AddDischargingBattery"_qs, 50.0, 7200));
    ASSERT_NO_FATAL_FAILURE(launchOnAway());

    ASSERT_NO_FATAL_FAILURE(setBattery({{u"State"_qs, 1u}}));
    ASSERT_TRUE(appSays(u"battery Charging · 50%"_qs)) << m_output.toStdString();

    // The machine's load outgrows the charger; OnBattery stays false.
    ASSERT_NO_FATAL_FAILURE(setBattery({{u"State"_qs, 2u}}));
    ASSERT_TRUE(appSays(u"away face shows 0 jobs:"_qs)) << m_output.toStdString();
    // Two readings more, a tick of three seconds apart: the display stays, the charge does
    // not come back as charged.
    QTest::qWait(7000);
    m_output += QString::fromUtf8(m_app.readAll());
    EXPECT_FALSE(m_output.contains(u"Charged"_qs)) << m_output.toStdString();
    EXPECT_FALSE(m_output.contains(u"display closed"_qs)) << m_output.toStdString();
    EXPECT_EQ(m_app.state(), QProcess::Running);
}
