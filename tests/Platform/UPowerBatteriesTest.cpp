/*
 * Checks how battery readings are made from three kinds of input: maps of UPower properties, the
 * text of the kernel's uevent files, and a mocked UPower answering on the session bus. The table
 * tests call the static functions directly, so they need no bus. The bus tests need the mock
 * running before the object under test is built; after that they change the mock and let the event
 * loop run until the cached reading follows. Once the mock stops, the same object has to answer
 * from a folder laid out like the kernel's.
 */
#include "Platform/Linux/UPowerBatteries.h"

#include "Platform/DeviceBatterySource.h"
#include "Support/DBusMock.h"
#include "Support/Fakes/FakeBatterySource.h"
#include "Support/QtPrinters.h"

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using Reading = BatterySource::Reading;

// The parameter types matter as much as the values, because they decide the type held in each
// QVariant and the reader passes over values of another type. PowerSupply is true for type 2
// alone; a test that needs another mix overwrites the entry afterwards.
static QVariantMap device(uint type, double percentage, uint state, qint64 timeToFull = 0)
{
    return {{"Type", type},
            {"PowerSupply", type == 2},
            {"IsPresent", true},
            {"Percentage", percentage},
            {"State", state},
            {"TimeToFull", timeToFull},
            {"Model", QStringLiteral("Model")}};
}

TEST(UPowerBatteries, readingFromDeviceProperties)
{
    QVariantMap notPresent = device(2, 0, 0);
    notPresent["IsPresent"] = false;
    // Differs from a usable battery in PowerSupply alone, so that property must be what rules it
    // out.
    QVariantMap peripheral = device(2, 30, 2);
    peripheral["PowerSupply"] = false;
    QVariantMap textPercentage = device(2, 0, 2);
    textPercentage["Percentage"] = QStringLiteral("80");
    // The literal 2 is stored as an int where device() stores a uint. The number is the same, so
    // only the stored type can make the reader pass this map over.
    QVariantMap signedType = device(2, 30, 2);
    signedType["Type"] = 2;
    struct Case
    {
        const char *name;
        QList<QVariantMap> devices;
        // Empty stands for a daemon that has not told OnBattery; the battery's own state then has
        // to decide whether the machine is on AC power.
        std::optional<bool> onBattery;
        std::optional<Reading> expected;
    };
    // An expected Reading lists percent, charging, on AC power, minutes until full and
    // discharging, the last being false when left out. For example 57.9 percent with 3930 seconds
    // gives 57 and 65, since 3930 / 60 is 65.5 and both are cut, not rounded. A time of 0 seconds
    // means unknown and becomes -1. Charging and on AC are separate, which is why a weak charger
    // can give false and true.
    const Case cases[] = {
        {"no devices", {}, false, std::nullopt},
        {"line power only", {device(1, 0, 0)}, false, std::nullopt},
        {"charging, percent truncated, seconds to minutes",
         {device(1, 0, 0), device(2, 57.9, 1, 3930)},
         false,
         Reading{57, true, true, 65}},
        {"discharging on battery", {device(2, 80, 2)}, true, Reading{80, false, false, -1, true}},
        {"discharging on a charger too weak to keep up",
         {device(1, 0, 0), device(2, 15, 2)},
         false,
         Reading{15, false, true, -1, true}},
        {"about to discharge, OnBattery not yet told",
         {device(2, 15, 6)},
         false,
         Reading{15, false, true, -1, true}},
        {"no OnBattery: the battery's state tells",
         {device(2, 15, 2)},
         std::nullopt,
         Reading{15, false, false, -1, true}},
        {"an empty slot and a peripheral's battery are passed over",
         {notPresent, peripheral, device(2, 99, 1, 0)},
         false,
         Reading{99, true, true, -1}},
        {"values in other types than UPower's are not read",
         {textPercentage, signedType, device(2, 45, 2)},
         true,
         Reading{45, false, false, -1, true}},
        {"without OnBattery, full counts as on AC",
         {device(2, 100, 4)},
         std::nullopt,
         Reading{100, false, true, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UPowerBatteries::reading(c.devices, c.onBattery), c.expected);
    }
}

// Returns a value, so it can't use the ASSERT macros, which need a void function. A file that
// can't be opened records a failure and yields empty text, and the test goes on.
static QByteArray uevent(const char *name)
{
    QFile file(QStringLiteral(VELMARCH_TEST_DATA "/power_supply/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(UPowerBatteries, readingFromPowerSupplies)
{
    struct Case
    {
        const char *name;
        QList<QByteArray> uevents;
        std::optional<Reading> expected;
    };
    // Mains and battery come as separate texts and are combined into one reading. The minutes are
    // -1 throughout, even while charging. The last case edits the charging battery's text instead
    // of using another file, so its 57 percent stays and only the state changes.
    const Case cases[] = {
        {"laptop charging on mains",
         {uevent("AC.uevent"), uevent("hidpp_battery_0.uevent"), uevent("BAT0.uevent")},
         Reading{57, true, true, -1}},
        {"a mouse's battery is not this machine's",
         {uevent("hidpp_battery_0.uevent")},
         std::nullopt},
        {"percent from charge counters, no mains supply",
         {uevent("BAT1-charge.uevent")},
         Reading{75, false, false, -1, true}},
        {"nothing", {}, std::nullopt},
        {"discharging while the mains reads online",
         {uevent("AC.uevent"),
          QByteArray(uevent("BAT0.uevent")).replace("=Charging", "=Discharging")},
         Reading{57, false, true, -1, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UPowerBatteries::reading(c.uevents), c.expected);
    }
}

// The machine's own battery, line power, the phone, the absent device and the one with a text
// percentage must all drop out. What remains keeps the order of the input.
TEST(DeviceBatterySource, wirelessDevicesFromUPower)
{
    // Types 17 and 19 appear twice each, once with an AirPods model and once with the plain one.
    // The model text therefore decides between AirPods and Headphones, not the type.
    QVariantMap pods = device(17, 60, 2);
    pods["Model"] = QStringLiteral("AirPods Pro");
    QVariantMap max = device(19, 45, 2);
    max["Model"] = QStringLiteral("AirPods Max");
    QVariantMap gone = device(5, 10, 0);
    gone["IsPresent"] = false;
    QVariantMap textPercentage = device(5, 0, 2);
    textPercentage["Percentage"] = QStringLiteral("55");
    const QList<QVariantMap> devices = {device(2, 50, 1),
                                        device(1, 0, 0),
                                        pods,
                                        max,
                                        device(6, 88.6, 2),
                                        device(5, 55, 2),
                                        device(14, 20, 2),
                                        device(17, 70, 2),
                                        device(19, 71, 1),
                                        device(8, 90, 2), // a phone
                                        gone,
                                        textPercentage};
    using DeviceBatterySource::Device;
    using Kind = DeviceBatterySource::Kind;
    // The percentage is cut here as well, 88.6 to 88. The last field stays false even for the
    // headphones given state 1.
    EXPECT_EQ(DeviceBatterySource::devices(devices),
              (QList<Device>{{Kind::AirPods, 60, std::nullopt, false},
                             {Kind::AirPods, 45, std::nullopt, false},
                             {Kind::Keyboard, 88, std::nullopt, false},
                             {Kind::Mouse, 55, std::nullopt, false},
                             {Kind::Trackpad, 20, std::nullopt, false},
                             {Kind::Headphones, 70, std::nullopt, false},
                             {Kind::Headphones, 71, std::nullopt, false}}));
}

namespace {

const QString s_upower = QStringLiteral("org.freedesktop.UPower");

// A mock UPower on the private session bus, standing in for the system bus.
class MockUPower
{
public:
    // The session bus has to be connected before this is built, because its interface is used
    // straight away. Starting the process is not enough: the mock is usable once it owns the
    // UPower name, so the loop polls for that for at most 10 seconds. Waiting for output serves as
    // the 50 ms pause between polls.
    MockUPower()
    {
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments({"-m", "dbusmock", "--session", "--template", "upower"});
        m_process.start();
        QElapsedTimer timer;
        timer.start();
        auto bus = QDBusConnection::sessionBus();
        while (timer.elapsed() < 10000 && !bus.interface()->isServiceRegistered(s_upower))
            m_process.waitForReadyRead(50);
        // Asked once more after the loop, since the loop ends both on success and on timeout.
        m_ready = bus.interface()->isServiceRegistered(s_upower);
    }
    // Also runs after stop(); with the process already ended, both calls return at once.
    ~MockUPower()
    {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }
    bool ready() const { return m_ready; }
    // Ends the mock early so that its name leaves the bus while the test still holds the object.
    // It does not reset m_ready, which tells only how the start went.
    void stop()
    {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }

private:
    QProcess m_process;
    bool m_ready = false;
};

} // namespace

TEST(UPowerBatteries, followsUPowerAndFallsBackWithoutIt)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    // This battery stands at 57 percent and the mocked one at 40, so the percentage alone shows
    // which source a reading came from.
    QTemporaryDir sysfs;
    QDir(sysfs.path()).mkdir("BAT0");
    QFile::copy(QStringLiteral(VELMARCH_TEST_DATA "/power_supply/BAT0.uevent"),
                sysfs.filePath("BAT0/uevent"));

    auto mock = std::make_unique<MockUPower>();
    ASSERT_TRUE(mock->ready()) << "python3-dbusmock is needed";
    auto bus = QDBusConnection::sessionBus();
    QDBusInterface control(s_upower, "/org/freedesktop/UPower", "org.freedesktop.DBus.Mock", bus);
    // The C++ types choose the D-Bus types of the call, hence 40.0 and qint64 instead of plain
    // integers. The 3600 seconds come back below as 60 minutes. The reply is the new device's
    // object path, needed later to change its properties.
    const QDBusReply<QString> path = control.call("AddChargingBattery",
                                                  "bat0",
                                                  "Battery",
                                                  40.0,
                                                  qint64(3600));
    ASSERT_TRUE(path.isValid()) << path.error().message().toStdString();

    // Built after the mock is up, as the next two lines expect UPower and its battery to be known
    // without any turn of the event loop in the test.
    UPowerBatteries batteries(bus, sysfs.path());
    EXPECT_TRUE(batteries.isUPowerAvailable());
    EXPECT_EQ(batteries.read(), (Reading{40, true, true, 60}));

    // Changes arrive as PropertiesChanged and land in the cache.
    const QDBusMessage set = control.call("SetDeviceProperties",
                                          QVariant::fromValue(QDBusObjectPath(path.value())),
                                          QVariantMap{{"Percentage", 71.0}});
    ASSERT_NE(set.type(), QDBusMessage::ErrorMessage) << set.errorMessage().toStdString();
    // qWaitFor runs the event loop, without which the change signal would not be handled. The
    // lambda dereferences the reading, so it relies on the battery staying listed throughout.
    EXPECT_TRUE(QTest::qWaitFor([&] { return batteries.read()->percent == 71; }, 5000));

    // 12 percent differs from the mock's 71, so the one expected entry must come from the source
    // passed in. The battery on the bus belongs to the same machine and must not be listed a
    // second time.
    FakeBatterySource own;
    own.set(Reading{12, true, true, -1});
    const QList<DeviceBatterySource::Device> devices = DeviceBatterySource::read(own, bus);
    const DeviceBatterySource::Device mac{DeviceBatterySource::Kind::Mac, 12, std::nullopt, true};
    EXPECT_EQ(devices, QList<DeviceBatterySource::Device>{mac});

    // Unplugged: the battery discharges before the daemon's OnBattery says so. The reading
    // says both, so the charge's row can go while the rest still counts as on AC power.
    const QDBusMessage unplugged = control.call("SetDeviceProperties",
                                                QVariant::fromValue(QDBusObjectPath(path.value())),
                                                QVariantMap{{"State", 2u}});
    ASSERT_NE(unplugged.type(), QDBusMessage::ErrorMessage)
        << unplugged.errorMessage().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !batteries.read()->charging; }, 5000));
    // Only State was changed, so 71 percent and 60 minutes remain from before, and on AC stays
    // true because OnBattery has not moved.
    EXPECT_EQ(batteries.read(), (Reading{71, false, true, 60, true}));

    // UPower gone: the kernel's folder answers.
    mock->stop();
    // The loss of the name also arrives through the event loop, so it is waited for before the
    // fallback is read.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !batteries.isUPowerAvailable(); }, 5000));
    EXPECT_EQ(batteries.read(), (Reading{57, true, true, -1}));
}

// A UPower listing its devices in another type than object paths lists none.
TEST(UPowerBatteries, devicesListedInAnotherTypeAreIgnored)
{
    DBusMock upower(s_upower, {s_upower, "/org/freedesktop/UPower", s_upower});
    if (!upower.ready())
        GTEST_SKIP() << "needs a private session bus and python3-dbusmock";
    auto bus = QDBusConnection::sessionBus();
    QDBusInterface mock(s_upower, "/org/freedesktop/UPower", "org.freedesktop.DBus.Mock", bus);
    // Left empty on purpose: with no battery in the fallback folder, a reading could only come
    // from the badly typed list.
    QTemporaryDir sysfs;
    struct Case
    {
        const char *name;
        const char *type;
        const char *code;
    };
    // Each case pairs a D-Bus return type with the Python code the mock runs to produce a matching
    // value. The second holds a well-formed device path, but as a string, so only its type is
    // wrong.
    const Case cases[] = {
        {"pairs of numbers", "a(ii)", "ret = [(1, 2)]"},
        {"texts", "as", "ret = ['/org/freedesktop/UPower/devices/battery_BAT0']"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the new UPowerBatteries is built, so that each round's object meets this
        // round's return type.
        mock.call("AddMethod", "", "EnumerateDevices", "", c.type, c.code);
        UPowerBatteries batteries(bus, sysfs.path());
        // The daemon still counts as available, since it is on the bus; only its list is unusable.
        EXPECT_TRUE(batteries.isUPowerAvailable());
        EXPECT_EQ(batteries.read(), std::nullopt);
        // Nothing is set on this source, so it adds no entry of its own and the list must be
        // wholly empty.
        FakeBatterySource own;
        EXPECT_TRUE(DeviceBatterySource::read(own, bus).isEmpty());
    }
}
