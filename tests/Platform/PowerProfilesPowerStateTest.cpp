/*
 * Checks how the active power profile becomes low power mode, first with a table and then against
 * mock services on the session bus. The mock owns the names of both power-profiles-daemon and
 * UPower on one connection, answers property reads on its own thread and sends change signals by
 * hand. The live test starts watching without a daemon, then with one already in power saver,
 * follows two signals, and stops watching to show that later ones have no effect. Its signal
 * counts add up from step to step, so the order matters.
 */
#include "Platform/Linux/PowerProfilesPowerState.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// power-profiles-daemon as Debian 12 ships it, on its own connection and
// thread so the code under test can make blocking calls to it.
class ProfilesDaemon final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.hadess.PowerProfiles")
    Q_PROPERTY(QString ActiveProfile READ activeProfile)

public:
    // Property reads use this on the daemon's thread, so a running service changes it through
    // setProfile().
    QString profile = QStringLiteral("balanced");
    QString activeProfile() const { return profile; }
};

class Service
{
public:
    Service()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "profiles-service"))
    {
        m_thread.start();
        // Moved before it is registered, so its property reads are handled on the new thread from
        // the start.
        m_daemon.moveToThread(&m_thread);
        // Registering fails if another program on the session bus already owns one of the names.
        // The chain then stops and ready() stays false.
        m_ready = m_bus.isConnected() && m_bus.registerService("net.hadess.PowerProfiles")
                  && m_bus.registerService("org.freedesktop.UPower")
                  && m_bus.registerObject("/net/hadess/PowerProfiles",
                                          &m_daemon,
                                          QDBusConnection::ExportAllProperties);
    }
    // The object and names go first so that no new calls come in. The thread must have ended
    // before the members are destroyed, because Qt aborts when a running QThread is destroyed.
    ~Service()
    {
        m_bus.unregisterObject("/net/hadess/PowerProfiles");
        m_bus.unregisterService("net.hadess.PowerProfiles");
        m_bus.unregisterService("org.freedesktop.UPower");
        QDBusConnection::disconnectFromBus("profiles-service");
        m_thread.quit();
        m_thread.wait();
    }
    bool ready() const { return m_ready; }

    // Waits until the daemon's thread has stored the profile and only then sends the signal, so a
    // read made on hearing it gets the new value. Calling this from the daemon's own thread would
    // deadlock.
    void setProfile(const QString &profile)
    {
        QMetaObject::invokeMethod(
            &m_daemon,
            [this, profile] { m_daemon.profile = profile; },
            Qt::BlockingQueuedConnection);
        announce("/net/hadess/PowerProfiles",
                 "net.hadess.PowerProfiles",
                 {{"ActiveProfile", profile}});
    }
    // Only sends the signal and leaves the stored profile alone. The path and interface are
    // parameters so that it can speak for UPower too.
    void announce(const QString &path, const QString &interface, const QVariantMap &changed)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path,
                                                         "org.freedesktop.DBus.Properties",
                                                         "PropertiesChanged");
        signal << interface << changed << QStringList();
        m_bus.send(signal);
    }

private:
    QDBusConnection m_bus;
    QThread m_thread;
    ProfilesDaemon m_daemon;
    bool m_ready = false;
};

} // namespace

TEST(PowerProfilesPowerState, onlyThePowerSaverProfileIsLowPower)
{
    struct Case
    {
        const char *name;
        QVariant profile;
        bool lowPower;
    };
    const Case cases[] = {
        {"power saver", QString("power-saver"), true},
        {"balanced", QString("balanced"), false},
        {"performance", QString("performance"), false},
        {"missing", QVariant(), false},
        {"not text", QVariant(1), false},
        {"case matters", QString("Power-Saver"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PowerProfilesPowerState::isPowerSaver(c.profile), c.lowPower);
    }
}

TEST(PowerProfilesPowerState, followsTheDaemonWhileWatching)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    PowerProfilesPowerState state(QDBusConnection::sessionBus());
    // No daemon: not low power.
    state.setWatching(true);
    EXPECT_FALSE(state.isLowPowerMode());
    state.setWatching(false);

    Service service;
    ASSERT_TRUE(service.ready());
    // Set while nothing is watching, so the state can learn of it only by reading when it starts
    // to watch.
    service.setProfile("power-saver");
    QSignalSpy lowPower(&state, &PowerState::lowPowerModeChanged);
    QSignalSpy source(&state, &PowerState::powerSourceChanged);
    // No events are processed before the checks below, so this call itself has to read the profile
    // and emit the change.
    state.setWatching(true);
    EXPECT_TRUE(state.isLowPowerMode());
    EXPECT_EQ(lowPower.count(), 1);

    service.setProfile("balanced");
    // setProfile() runs no event loop on this thread, so the signal cannot be handled before the
    // wait begins.
    ASSERT_TRUE(lowPower.wait(30000));
    EXPECT_FALSE(state.isLowPowerMode());
    // The mock serves both daemons from one connection, so the UPower match
    // also hears the profile change: count only what comes after it.
    QCoreApplication::processEvents();
    source.clear();

    // A new charge level, sent from the battery's own object path, counts as power source news
    // too.
    service.announce("/org/freedesktop/UPower/devices/DisplayDevice",
                     "org.freedesktop.UPower.Device",
                     {{"Percentage", 19.0}});
    ASSERT_TRUE(source.wait(30000));

    // Not watching: the news goes unheard.
    state.setWatching(false);
    service.setProfile("power-saver");
    service.announce("/org/freedesktop/UPower", "org.freedesktop.UPower", {{"OnBattery", true}});
    // A round trip on the same bus lets any stray signal arrive first.
    QDBusConnection::sessionBus().interface()->isServiceRegistered("net.hadess.PowerProfiles");
    QCoreApplication::processEvents();
    // One change from the read at the start of watching and one from the switch to balanced.
    EXPECT_EQ(lowPower.count(), 2);
    EXPECT_EQ(source.count(), 1);
    // The daemon now says power-saver, but the state keeps the last profile it heard while
    // watching.
    EXPECT_FALSE(state.isLowPowerMode());
}

#include "PowerProfilesPowerStateTest.moc"
