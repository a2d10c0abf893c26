#include "Platform/DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// One key of the main group, before any other group starts.
static QString mainGroupValue(const QByteArray &entry, QByteArrayView key)
{
    bool inMain = false;
    for (const QByteArray &raw : entry.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inMain = line == "[Desktop Entry]";
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0 || line.left(eq).trimmed() != key)
            continue;
        return QString::fromUtf8(line.mid(eq + 1).trimmed());
    }
    return {};
}

QString DesktopEntries::categories(const QByteArray &entry)
{
    return mainGroupValue(entry, "Categories");
}

QString DesktopEntries::startupWindowClass(const QByteArray &entry)
{
    return mainGroupValue(entry, "StartupWMClass");
}

static constexpr qint64 MaxEntryBytes = 256 * 1024;

QString DesktopEntries::categoriesForWindowClass(const QString &windowClass,
                                                 const QStringList &folders)
{
    if (windowClass.isEmpty())
        return {};
    for (const QString &folder : folders) {
        const QDir dir(folder);
        const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.desktop")}, QDir::Files);
        for (const QFileInfo &info : files) {
            if (!info.isFile() || info.size() > MaxEntryBytes)
                continue;
            QFile file(info.filePath());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray entry = file.read(MaxEntryBytes);
            const bool named = info.completeBaseName().compare(windowClass, Qt::CaseInsensitive)
                               == 0;
            if (named || startupWindowClass(entry).compare(windowClass, Qt::CaseInsensitive) == 0)
                return categories(entry);
        }
    }
    return {};
}

QString DesktopEntries::name(const QByteArray &entry)
{
    return mainGroupValue(entry, "Name");
}

QString DesktopEntries::nameOf(const QString &id, const QStringList &folders)
{
    if (id.isEmpty() || id.contains(u'/'))
        return {};
    for (const QString &folder : folders) {
        const QFileInfo info(folder + u'/' + id + u".desktop"_qs);
        QFile file(info.filePath());
        if (!info.isFile() || info.size() > MaxEntryBytes || !file.open(QIODevice::ReadOnly))
            continue;
        return name(file.read(MaxEntryBytes)).left(200);
    }
    return {};
}

QStringList DesktopEntries::applicationFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}
