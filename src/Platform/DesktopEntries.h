#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads the Categories= of installed desktop entries; nothing in an entry is
// ever run.
namespace DesktopEntries {

// The Categories value of the [Desktop Entry] group; empty when absent.
QString categories(const QByteArray &entry);
// The StartupWMClass value of the [Desktop Entry] group.
QString startupWindowClass(const QByteArray &entry);
// The categories of the entry whose StartupWMClass or file name matches the
// window class, searched in the given application folders.
QString categoriesForWindowClass(const QString &windowClass, const QStringList &folders);
// The Name value of the [Desktop Entry] group.
QString name(const QByteArray &entry);
// The Name of the entry "<id>.desktop" in the first folder that has it.
QString nameOf(const QString &id, const QStringList &folders);
// The Categories of the entry "<id>.desktop" in the first folder that has it.
QString categoriesOf(const QString &id, const QStringList &folders);
// $XDG_DATA_HOME and $XDG_DATA_DIRS, each with "applications".
QStringList applicationFolders();

} // namespace DesktopEntries
