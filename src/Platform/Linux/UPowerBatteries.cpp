/*
 * Keeps a current battery reading from UPower over D-Bus, with the kernel's uevent files as the
 * second source. refresh() rebuilds the whole device table with blocking calls, while
 * propertiesChanged() merges single changes into it; both end in publish(), which turns the table
 * into one cached Reading. When the service cannot be used, forget() invalidates the cache and
 * read() parses the power-supply folder instead. Only the cache pair is guarded by m_mutex, so the
 * device table and the flags must stay on the object's own thread.
 */
#include "Platform/Linux/UPowerBatteries.h"

#include "Platform/Linux/DBusNames.h"
#include "Platform/Linux/DBusValue.h"
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcPower, "velmarch.power")

static constexpr int CallTimeoutMs = 2000;

// UPower's device types and states.
static constexpr uint TypeBattery = 2;
static constexpr uint StateCharging = 1;
static constexpr uint StateDischarging = 2;
static constexpr uint StateFullyCharged = 4;
static constexpr uint StatePendingCharge = 5;
static constexpr uint StatePendingDischarge = 6;

// Subscribes before the first refresh(), so a device that appears or changes while the list is
// being fetched still leads to a signal afterwards.
UPowerBatteries::UPowerBatteries(QDBusConnection bus,
                                 const QString &powerSupplyFolder,
                                 QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_powerSupplyFolder(powerSupplyFolder)
    , m_watcher(new QDBusServiceWatcher(DBusNames::upower,
                                        m_bus,
                                        QDBusServiceWatcher::WatchForOwnerChange,
                                        this))
{
    // An owner change covers the service starting, stopping and restarting; refresh() sorts out
    // which by asking whether the name is registered.
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { refresh(); });
    // The empty object path matches every sender path, so one subscription serves the daemon and
    // all its devices. propertiesChanged() tells them apart by the path of the message.
    m_bus.connect(DBusNames::upower,
                  QString(),
                  DBusNames::properties,
                  QStringLiteral("PropertiesChanged"),
                  this,
                  SLOT(propertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
    // The slot takes no arguments, so the path carried by either signal is dropped and the full
    // list is read again.
    for (const char *signal : {"DeviceAdded", "DeviceRemoved"})
        m_bus.connect(DBusNames::upower,
                      DBusNames::upowerPath,
                      DBusNames::upower,
                      QLatin1String(signal),
                      this,
                      SLOT(devicesChanged()));
    refresh();
}

bool UPowerBatteries::isUPowerAvailable() const
{
    return m_available;
}

// Blocks for at most CallTimeoutMs. An error, a timeout and an empty reply all give an empty map,
// which reading() skips because its Type falls back to 0.
QVariantMap UPowerBatteries::properties(const QString &path, const QString &interface) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(DBusNames::upower,
                                                       path,
                                                       DBusNames::properties,
                                                       "GetAll");
    call << interface;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return DBusValue::read<QVariantMap>(reply.arguments().first(), "UPower", "device properties")
        .value_or(QVariantMap());
}

// Ends in either forget() or publish(), so the cache always matches the outcome. It blocks the
// calling thread: three devices mean five calls (the list, one per device, the daemon), each with
// its own two-second limit.
void UPowerBatteries::refresh()
{
    // The connection is tested first because there is no bus interface to ask without one.
    if (!m_bus.isConnected() || !m_bus.interface()->isServiceRegistered(DBusNames::upower)) {
        forget();
        return;
    }
    const QDBusMessage reply = m_bus.call(QDBusMessage::createMethodCall(DBusNames::upower,
                                                                         DBusNames::upowerPath,
                                                                         DBusNames::upower,
                                                                         "EnumerateDevices"),
                                          QDBus::Block,
                                          CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCDebug(lcPower) << "UPower gave no devices:" << reply.errorMessage();
        forget();
        return;
    }
    // The old table is dropped only once a new list has arrived, and order and devices are rebuilt
    // together so that each listed path has an entry.
    m_order.clear();
    m_devices.clear();
    const auto paths = DBusValue::read<QList<QDBusObjectPath>>(reply.arguments().first(),
                                                               "UPower",
                                                               "its devices")
                           .value_or(QList<QDBusObjectPath>());
    for (const QDBusObjectPath &path : paths) {
        m_order.append(path.path());
        m_devices.insert(path.path(), properties(path.path(), DBusNames::upowerDevice));
    }
    const QVariantMap daemon = properties(DBusNames::upowerPath, DBusNames::upower);
    // Without a value here, reading() judges mains power from the battery's state.
    m_onBattery = DBusValue::read<bool>(daemon.value("OnBattery"), "UPower", "OnBattery");
    m_available = true;
    publish();
}

// With m_cacheValid false, read() goes to the kernel folder. Clearing m_available also makes
// propertiesChanged() ignore signals until a refresh() succeeds.
void UPowerBatteries::forget()
{
    m_available = false;
    m_order.clear();
    m_devices.clear();
    m_onBattery.reset();
    QMutexLocker lock(&m_mutex);
    m_cacheValid = false;
    m_cache.reset();
}

// The reading is worked out before the lock is taken, so a concurrent read() waits only for the
// assignment. An empty result is still marked valid: UPower saying there is no battery is an
// answer, and does not trigger the fallback.
void UPowerBatteries::publish()
{
    QList<QVariantMap> devices;
    // A QHash has no dependable order, so m_order decides which battery counts as the first.
    for (const QString &path : std::as_const(m_order))
        devices.append(m_devices.value(path));
    const std::optional<Reading> next = reading(devices, m_onBattery);
    QMutexLocker lock(&m_mutex);
    m_cacheValid = true;
    m_cache = next;
}

// Applies a change to the daemon or to a known device and publishes again; other interfaces and
// unknown paths leave the cache alone.
void UPowerBatteries::propertiesChanged(const QString &interface,
                                        const QVariantMap &changed,
                                        const QStringList &invalidated,
                                        const QDBusMessage &message)
{
    if (!m_available)
        return;
    const QString path = message.path();
    if (interface == DBusNames::upower && path == DBusNames::upowerPath) {
        if (changed.contains("OnBattery"))
            m_onBattery = DBusValue::read<bool>(changed.value("OnBattery"), "UPower", "OnBattery");
    } else if (interface == DBusNames::upowerDevice && m_devices.contains(path)) {
        QVariantMap &device = m_devices[path];
        // The signal carries only the properties that changed, so they are laid over the stored
        // map instead of replacing it.
        for (auto value = changed.cbegin(); value != changed.cend(); ++value)
            device.insert(value.key(), value.value());
        // Invalidated properties are named without their new values, so the device has to be read
        // again in full.
        if (!invalidated.isEmpty())
            device = properties(path, DBusNames::upowerDevice);
    } else {
        return;
    }
    publish();
}

void UPowerBatteries::devicesChanged()
{
    refresh();
}

// Returns the cache when it is valid, even if it holds no battery. The lock is released before the
// files are read, so slow file access does not hold up publish().
std::optional<BatterySource::Reading> UPowerBatteries::read() const
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_cacheValid)
            return m_cache;
    }
    QList<QByteArray> uevents;
    const QDir folder(m_powerSupplyFolder);
    // Sorting by name keeps the choice stable when there are several batteries: BAT0 comes before
    // BAT1.
    for (const QString &name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile file(folder.filePath(name + QStringLiteral("/uevent")));
        if (file.open(QIODevice::ReadOnly))
            uevents.append(file.readAll());
    }
    return reading(uevents);
}

std::optional<BatterySource::Reading> UPowerBatteries::reading(const QList<QVariantMap> &devices,
                                                               std::optional<bool> onBattery)
{
    // The type of the fallback also selects the type to read, so 0u and qint64(0) cannot be
    // swapped for a plain 0.
    const auto field = [](const QVariantMap &device, const char *key, auto fallback) {
        return DBusValue::read<decltype(fallback)>(device.value(QLatin1String(key)), "UPower", key)
            .value_or(fallback);
    };
    for (const QVariantMap &device : devices) {
        // Percentage has no fallback, since a made-up 0 would look like an empty battery.
        const std::optional<double> percentage = DBusValue::read<double>(device.value("Percentage"),
                                                                         "UPower",
                                                                         "Percentage");
        // A missing PowerSupply rules the device out, but a missing IsPresent does not. The finite
        // check protects the conversion to int below, which is undefined for NaN.
        if (field(device, "Type", 0u) != TypeBattery || !field(device, "PowerSupply", false)
            || !field(device, "IsPresent", true) || !percentage || !std::isfinite(*percentage))
            continue;
        const uint state = field(device, "State", 0u);
        const qint64 secondsToFull = field(device, "TimeToFull", qint64(0));
        Reading reading;
        // The fraction is cut off, not rounded: 79.9 becomes 79.
        reading.percent = qBound(0, int(*percentage), 100);
        reading.charging = state == StateCharging;
        // OnBattery wins when known. With state 5 and no OnBattery this is true; with OnBattery
        // true it is false whatever the state.
        reading.onAC = onBattery ? !*onBattery
                                 : (state == StateCharging || state == StateFullyCharged
                                    || state == StatePendingCharge);
        reading.discharging = state == StateDischarging || state == StatePendingDischarge;
        // Whole minutes, rounded down: 5430 seconds give 90 and 45 seconds give 0, while -1 stands
        // for no estimate.
        reading.minutesToFull = secondsToFull > 0 ? int(secondsToFull / 60) : -1;
        return reading;
    }
    return std::nullopt;
}

// Turns "POWER_SUPPLY_CAPACITY=81" into CAPACITY and 81: the prefix is 13 characters and the
// equals sign is at 21, so the key is the 8 characters between. Other lines are dropped, and a
// repeated key keeps its last value.
static QHash<QByteArray, QByteArray> ueventFields(const QByteArray &text)
{
    QHash<QByteArray, QByteArray> fields;
    for (const QByteArray &line : text.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (line.startsWith("POWER_SUPPLY_") && equals > 0)
            fields.insert(line.mid(13, equals - 13), line.mid(equals + 1).trimmed());
    }
    return fields;
}

// Prefers the kernel's own percentage and otherwise divides what is left by the full amount:
// 30000000 of 40000000 gives 75. Energy and charge are never mixed, as each pair shares one
// prefix.
static std::optional<int> percentOf(const QHash<QByteArray, QByteArray> &fields)
{
    bool ok = false;
    const int capacity = fields.value("CAPACITY").toInt(&ok);
    if (ok)
        return qBound(0, capacity, 100);
    for (const char *kind : {"ENERGY", "CHARGE"}) {
        const QByteArray prefix(kind);
        const double now = fields.value(prefix + "_NOW").toDouble(&ok);
        if (!ok)
            continue;
        const double full = fields.value(prefix + "_FULL").toDouble(&ok);
        // A full value of zero would divide by zero, so the next pair is tried.
        if (ok && full > 0)
            return qBound(0, int(now * 100 / full), 100);
    }
    return std::nullopt;
}

std::optional<BatterySource::Reading> UPowerBatteries::reading(const QList<QByteArray> &uevents)
{
    QList<QHash<QByteArray, QByteArray>> supplies;
    for (const QByteArray &text : uevents)
        supplies.append(ueventFields(text));

    // Three outcomes: no value when no charger is listed, false when all are offline, true once
    // one is online. The whole list is scanned first because a charger may come after the battery.
    std::optional<bool> mainsOnline;
    for (const auto &supply : std::as_const(supplies)) {
        const QByteArray type = supply.value("TYPE");
        if (type == "Mains" || type.startsWith("USB"))
            mainsOnline = mainsOnline.value_or(false) || supply.value("ONLINE") == "1";
    }

    for (const auto &supply : std::as_const(supplies)) {
        // Batteries of attached devices (mice, pads) have the "Device" scope.
        if (supply.value("TYPE") != "Battery" || supply.value("SCOPE") == "Device"
            || supply.value("PRESENT") == "0")
            continue;
        const std::optional<int> percent = percentOf(supply);
        if (!percent)
            continue;
        const QByteArray status = supply.value("STATUS");
        Reading reading;
        reading.percent = *percent;
        reading.charging = status == "Charging";
        // The status decides only when no charger was listed.
        reading.onAC = mainsOnline.value_or(status == "Charging" || status == "Full"
                                            || status == "Not charging");
        reading.discharging = status == "Discharging";
        bool ok = false;
        const qint64 seconds = supply.value("TIME_TO_FULL_NOW").toLongLong(&ok);
        reading.minutesToFull = ok && seconds > 0 ? int(seconds / 60) : -1;
        return reading;
    }
    return std::nullopt;
}
