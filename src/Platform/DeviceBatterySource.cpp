/*
 * Collects battery levels into one list: this machine's own from BatterySource, then the wireless
 * devices that UPower reports over the system's D-Bus interface. read() asks for the device paths,
 * fetches the properties of each with a further blocking call, and hands the maps to devices(),
 * which needs no bus and does the filtering. A failed call leaves out what it would have told, and
 * the rest of the list stands.
 */
#include "Platform/DeviceBatterySource.h"

#include "Platform/BatterySource.h"
#include "Platform/Linux/DBusValue.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>

#include <cmath>

namespace DeviceBatterySource {

static const QString s_service = QStringLiteral("org.freedesktop.UPower");
// A hung daemon costs the widget no more than this.
static constexpr int CallTimeoutMs = 10000;

// These strings are stored, so changing one breaks the match with values saved earlier.
QString rawValue(Kind kind)
{
    switch (kind) {
    case Kind::Mac:
        return QStringLiteral("mac");
    case Kind::AirPods:
        return QStringLiteral("airpods");
    case Kind::Headphones:
        return QStringLiteral("headphones");
    case Kind::Keyboard:
        return QStringLiteral("keyboard");
    case Kind::Mouse:
        return QStringLiteral("mouse");
    case Kind::Trackpad:
        return QStringLiteral("trackpad");
    }
    return {};
}

static std::optional<Kind> kindOf(const QVariantMap &device)
{
    // The model is tested before the type, because these would otherwise be reported as plain
    // headphones or dropped.
    if (DBusValue::read<QString>(device.value("Model"), "UPower", "Model")
            .value_or(QString())
            .contains(QStringLiteral("AirPods")))
        return Kind::AirPods;
    // UPower's device types.
    switch (DBusValue::read<uint>(device.value("Type"), "UPower", "Type").value_or(0)) {
    case 5:
        return Kind::Mouse;
    case 6:
        return Kind::Keyboard;
    case 14:
        return Kind::Trackpad;
    // Headsets (17) and headphones (19) share one kind.
    case 17:
    case 19:
        return Kind::Headphones;
    default:
        // A missing type reads as 0 and ends here. So does a laptop battery (type 2), which read()
        // already takes from BatterySource and would otherwise list twice.
        return std::nullopt;
    }
}

QList<Device> devices(const QList<QVariantMap> &upowerDevices)
{
    QList<Device> result;
    for (const QVariantMap &device : upowerDevices) {
        const std::optional<Kind> kind = kindOf(device);
        const std::optional<double> percentage = DBusValue::read<double>(device.value("Percentage"),
                                                                         "UPower",
                                                                         "Percentage");
        // A device needs a known kind and a finite percentage, as converting NaN or infinity to
        // int is undefined. A missing IsPresent counts as present.
        if (!kind || !percentage || !std::isfinite(*percentage)
            || !DBusValue::read<bool>(device.value("IsPresent"), "UPower", "IsPresent")
                    .value_or(true))
            continue;
        // The fraction is cut off, not rounded: 87.9 gives 87. Charging is not looked up for these
        // devices and stays false.
        result.append({*kind, qBound(0, int(*percentage), 100), std::nullopt, false});
    }
    return result;
}

static QVariantMap properties(QDBusConnection &bus, const QString &path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(s_service,
                                                       path,
                                                       "org.freedesktop.DBus.Properties",
                                                       "GetAll");
    call << QStringLiteral("org.freedesktop.UPower.Device");
    const QDBusMessage reply = bus.call(call, QDBus::Block, CallTimeoutMs);
    // An error or timeout gives an empty map, which devices() later drops for having neither kind
    // nor percentage.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return DBusValue::read<QVariantMap>(reply.arguments().first(), "UPower", "device properties")
        .value_or(QVariantMap());
}

QList<Device> read(const BatterySource &battery, QDBusConnection bus)
{
    QList<Device> result;
    // Appended before the bus is asked, so this battery is listed even when UPower does not
    // answer.
    if (const std::optional<BatterySource::Reading> own = battery.read())
        result.append({Kind::Mac, own->percent, std::nullopt, own->charging});

    const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(s_service,
                                                                       "/org/freedesktop/UPower",
                                                                       s_service,
                                                                       "EnumerateDevices"),
                                        QDBus::Block,
                                        CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return result;
    QList<QVariantMap> found;
    const auto paths = DBusValue::read<QList<QDBusObjectPath>>(reply.arguments().first(),
                                                               "UPower",
                                                               "its devices");
    // One round trip per device, each with its own timeout, so the longest wait grows with the
    // number of paths.
    for (const QDBusObjectPath &path : paths.value_or(QList<QDBusObjectPath>()))
        found.append(properties(bus, path.path()));
    return result + devices(found);
}

} // namespace DeviceBatterySource
