/*
 * Looks up single values in installed desktop entries, either by window class or by entry id. Both
 * ways go through the folders in the order given, read each file through one size-capped reader
 * and take the value from the main group. An unreadable file is skipped and the search goes on. An
 * empty string stands for no match as well as for an absent key.
 */
#include "Platform/DesktopEntries.h"

#include "Core/Files/BoundedFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// One key of the main group, before any other group starts.
static QString mainGroupValue(const QByteArray &entry, QByteArrayView key)
{
    bool inMain = false;
    for (const QByteArray &raw : entry.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            // Any other group header switches reading off, so a Name= inside an action group is
            // not taken for the program's name.
            inMain = line == "[Desktop Entry]";
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype eq = line.indexOf('=');
        // The key must match exactly: "Name[de]=..." has the key "Name[de]" and is passed over
        // when "Name" is wanted. Comments and lines without "=" drop out here too.
        if (eq <= 0 || line.left(eq).trimmed() != key)
            continue;
        // The first match wins, and only the first "=" splits the line, so "X=a=b" gives "a=b" for
        // X.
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

// A file over this size counts as unreadable instead of being cut short.
static constexpr qint64 MaxEntryBytes = 256 * 1024;

// Any program may leave an entry there: never a FIFO or device, never past the cap.
static std::optional<QByteArray> entryBytes(const QString &path)
{
    BoundedFile::Read read = BoundedFile::read(path, MaxEntryBytes);
    if (QByteArray *bytes = std::get_if<QByteArray>(&read))
        return std::move(*bytes);
    return std::nullopt;
}

QString DesktopEntries::categoriesForWindowClass(const QString &windowClass,
                                                 const QStringList &folders)
{
    // Entries without StartupWMClass yield an empty string, which an empty window class would
    // match.
    if (windowClass.isEmpty())
        return {};
    for (const QString &folder : folders) {
        const QDir dir(folder);
        const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.desktop")}, QDir::Files);
        for (const QFileInfo &info : files) {
            const std::optional<QByteArray> read = entryBytes(info.filePath());
            if (!read)
                continue;
            const QByteArray &entry = *read;
            // Only the last suffix is removed: "org.example.Editor.desktop" compares as
            // "org.example.Editor".
            const bool named = info.completeBaseName().compare(windowClass, Qt::CaseInsensitive)
                               == 0;
            // The first match ends the search, even if that entry has no categories. Within a
            // folder the file name and StartupWMClass have equal rank, so directory order decides.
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

// The entry "<id>.desktop" in the first folder that has one to read.
static std::optional<QByteArray> entryOf(const QString &id, const QStringList &folders)
{
    // The id becomes part of a path, and a slash would let it lead out of the given folder.
    if (id.isEmpty() || id.contains(u'/'))
        return std::nullopt;
    for (const QString &folder : folders) {
        if (std::optional<QByteArray> entry = entryBytes(folder + u'/' + id + u".desktop"_qs))
            return entry;
    }
    return std::nullopt;
}

QString DesktopEntries::nameOf(const QString &id, const QStringList &folders)
{
    const std::optional<QByteArray> entry = entryOf(id, folders);
    // The name is other programs' text, so its length is limited to 200 UTF-16 units.
    return entry ? name(*entry).left(200) : QString();
}

QString DesktopEntries::categoriesOf(const QString &id, const QStringList &folders)
{
    const std::optional<QByteArray> entry = entryOf(id, folders);
    return entry ? categories(*entry) : QString();
}

QStringList DesktopEntries::applicationFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}
