/*
 * Checks how Mutter's PowerSaveMode is turned into asleep or awake, with tables for the pure
 * decisions and one live run on a private bus. In that run the client connection goes to the code
 * under test, a second peer owns Mutter's name and object, and a third sends the same signal
 * without owning the name. News reaches the code as a value inside PropertiesChanged, as a bare
 * property name that has to be read again, or as the service coming and going. The steps build on
 * each other: each starts from the state that the one before it left.
 */
#include "Platform/Linux/MutterScreenPower.h"

#include "Support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace {

const QString s_service = QStringLiteral("org.gnome.Mutter.DisplayConfig");
const QString s_path = QStringLiteral("/org/gnome/Mutter/DisplayConfig");

// The one property of Mutter's DisplayConfig that matters here.
class DisplayConfig final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.DisplayConfig")
    Q_PROPERTY(int PowerSaveMode READ powerSaveMode)

public:
    // Setting this sends nothing. It is what a property read returns, so the test sets it before
    // it announces or registers.
    int mode = 0;
    int powerSaveMode() const { return mode; }
};

// A connection of its own on the test's private bus.
class Peer
{
public:
    // Qt keeps connections by name, so two peers with the same name would share one connection and
    // could not play different senders.
    Peer(const QString &address, const QString &name)
        : m_name(name)
        , m_bus(QDBusConnection::connectToBus(address, name))
    {}
    ~Peer() { QDBusConnection::disconnectFromBus(m_name); }

    QDBusConnection &bus() { return m_bus; }

    // Qt does not emit PropertiesChanged for exported properties, so it is built by hand. A name
    // in invalidated tells listeners that a value changed without saying what it is now.
    void announce(const QVariantMap &changed, const QStringList &invalidated = {})
    {
        QDBusMessage signal = QDBusMessage::createSignal(s_path,
                                                         "org.freedesktop.DBus.Properties",
                                                         "PropertiesChanged");
        signal << s_service << changed << invalidated;
        m_bus.send(signal);
        // A round trip makes sure the bus has routed the signal before we go on.
        m_bus.interface()->isServiceRegistered(s_service);
    }

private:
    QString m_name;
    QDBusConnection m_bus;
};

// Runs the event loop in slices of up to 50 ms, because replies and signals are handled there. The
// final call lets a condition that came true in the last slice still count.
bool eventually(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(30000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return condition();
}

} // namespace

TEST(MutterScreenPower, powerSaveModesThatCountAsAsleep)
{
    struct Case
    {
        const char *name;
        QVariant mode;
        bool asleep;
    };
    // -1 and 4 sit just outside the sleeping range of 1 to 3. The unsigned 3 and the text "3" show
    // that the type has to match as well as the number.
    const Case cases[] = {
        {"on", 0, false},
        {"standby", 1, true},
        {"suspend", 2, true},
        {"off", 3, true},
        {"unknown", -1, false},
        {"a mode Mutter does not have", 4, false},
        {"missing", QVariant(), false},
        {"not an int32", QVariant(3u), false},
        {"text", QString("3"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MutterScreenPower::asleep(c.mode), c.asleep);
    }
}

TEST(MutterScreenPower, askedInsteadOfXOnWaylandOrWithoutDpms)
{
    struct Case
    {
        const char *name;
        bool wayland;
        bool dpms;
        bool displayConfig;
        bool preferred;
    };
    // On X it takes both missing DPMS and a running Mutter. On Wayland the answer is yes even with
    // displayConfig false, as the last row shows.
    const Case cases[] = {
        {"X with DPMS keeps the X reading", false, true, true, false},
        {"X without DPMS, Mutter running", false, false, true, true},
        {"X without DPMS, no Mutter", false, false, false, false},
        {"Wayland, XWayland's DPMS says nothing", true, true, true, true},
        {"Wayland before Mutter is on the bus", true, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MutterScreenPower::isPreferred(c.wayland, c.dpms, c.displayConfig), c.preferred);
    }
}

TEST(MutterScreenPower, followsMutterAndIsAwakeWithoutIt)
{
    // Declared before the peers, so it is destroyed after them.
    const PrivateBus privateBus;
    if (privateBus.address().isEmpty())
        GTEST_SKIP() << "needs dbus-daemon";
    Peer client(privateBus.address(), "screen-power-client");
    Peer mutter(privateBus.address(), "screen-power-mutter");
    Peer stranger(privateBus.address(), "screen-power-stranger");
    ASSERT_TRUE(client.bus().isConnected() && mutter.bus().isConnected()
                && stranger.bus().isConnected());

    MutterScreenPower power(client.bus());
    const auto asleep = [&] { return power.isAsleep(QStringLiteral("HDMI-1")); };
    // No Mutter: the first read fails, which is no error.
    client.bus().interface()->isServiceRegistered(s_service);
    QCoreApplication::processEvents();
    EXPECT_FALSE(asleep());

    // Mutter appears with the monitors already off: read once when it arrives.
    DisplayConfig config;
    config.mode = 3;
    // The object goes up before the name, since the client may read the property as soon as the
    // name appears.
    ASSERT_TRUE(mutter.bus().registerObject(s_path, &config, QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(mutter.bus().registerService(s_service));
    EXPECT_TRUE(eventually(asleep));

    config.mode = 0;
    mutter.announce({{"PowerSaveMode", 0}});
    EXPECT_TRUE(eventually([&] { return !asleep(); }));

    // Only Mutter speaks for Mutter.
    stranger.announce({{"PowerSaveMode", 3}});
    // A signal that should be ignored gives nothing to wait for. This reply reaches the client
    // after the stranger's signal, so the signal is already there when events are processed.
    client.bus().interface()->isServiceRegistered(s_service);
    QCoreApplication::processEvents();
    EXPECT_FALSE(asleep());

    config.mode = 1;
    mutter.announce({{"PowerSaveMode", 1}});
    EXPECT_TRUE(eventually(asleep));

    // A change without its value is read again.
    config.mode = 0;
    // The changed map is empty, so awake can come only from reading config.mode again.
    mutter.announce({}, {"PowerSaveMode"});
    EXPECT_TRUE(eventually([&] { return !asleep(); }));
    config.mode = 2;
    mutter.announce({}, {"PowerSaveMode"});
    EXPECT_TRUE(eventually(asleep));

    // Mutter gone while the monitors were off: awake, until it says otherwise.
    ASSERT_TRUE(mutter.bus().unregisterService(s_service));
    EXPECT_TRUE(eventually([&] { return !asleep(); }));
    // Only the name was given up and the object is still exported, so taking the name back is
    // enough for 3 to be read.
    config.mode = 3;
    ASSERT_TRUE(mutter.bus().registerService(s_service));
    EXPECT_TRUE(eventually(asleep));
}

#include "MutterScreenPowerTest.moc"
