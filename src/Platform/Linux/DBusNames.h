/*
 * Keeps one spelling of the D-Bus names and paths shared by several services.
 */
#pragma once

#include <QString>

// Bus names more than one platform service talks to.
namespace DBusNames {

inline const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
// Serves as both bus name and interface name.
inline const QString mutterDisplayConfig = QStringLiteral("org.gnome.Mutter.DisplayConfig");
inline const QString mutterDisplayConfigPath = QStringLiteral("/org/gnome/Mutter/DisplayConfig");
inline const QString upower = QStringLiteral("org.freedesktop.UPower");
inline const QString upowerPath = QStringLiteral("/org/freedesktop/UPower");
// An interface that device objects implement, not a bus name.
inline const QString upowerDevice = QStringLiteral("org.freedesktop.UPower.Device");

} // namespace DBusNames
