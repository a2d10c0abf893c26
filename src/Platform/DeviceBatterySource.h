#pragma once

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

class BatterySource;

// The batteries of this machine and of its connected wireless devices.
namespace DeviceBatterySource {

// Persisted by raw value; the batteries widget sorts by this order.
enum class Kind { Mac, AirPods, Headphones, Keyboard, Mouse, Trackpad };

struct Device
{
    Kind kind = Kind::Mac;
    int percent = 0;
    std::optional<int> casePercent;
    bool charging = false;

    friend bool operator==(const Device &, const Device &) = default;
};

// "mac", "airpods", "headphones", "keyboard", "mouse", "trackpad".
QString rawValue(Kind kind);

// The wireless devices among UPower's devices, given each one's properties.
QList<Device> devices(const QList<QVariantMap> &upowerDevices);

// This machine's battery first, then the devices UPower lists. Blocks for up
// to the bus timeout: call it off the main thread.
QList<Device> read(const BatterySource &battery, QDBusConnection bus);

} // namespace DeviceBatterySource
