/*
 * Turns partial files in a folder into download jobs. read() lists the folder, picks entries by
 * extension, measures each with usage() and drops those without a recent change. It keeps no state
 * between calls, so the caller supplies the time and compares successive readings. requestAccess()
 * tests whether the folder can be listed and stores the answer in the settings.
 */
#include "Sources/DownloadsSource.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>

#include <sys/stat.h>

namespace DownloadsSource {

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

static bool isPartial(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    // Only the last extension counts, in any case: "film.mkv.CRDOWNLOAD" is partial,
    // "film.part.mkv" is not.
    const QString extension = name.mid(dot + 1).toLower();
    for (const char *partial : partialExtensions) {
        if (extension == QLatin1StringView(partial))
            return true;
    }
    return false;
}

static void add(Usage &usage, const QString &path)
{
    // Links are not followed: a link to elsewhere is not part of the download.
    struct stat status
    {};
    // An entry may vanish between the listing and this call, as when a download ends; it then adds
    // nothing.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return;
    // Folders add no bytes of their own, but their change times still count below.
    if (S_ISREG(status.st_mode))
        usage.bytes += status.st_size;
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(std::int64_t(status.st_mtim.tv_sec)
                                                                      * 1000
                                                                  + status.st_mtim.tv_nsec / 1000000,
                                                              Qt::UTC);
    if (!usage.modified.isValid() || modified > usage.modified)
        usage.modified = modified;
}

Usage usage(const QString &path)
{
    Usage result;
    // The path itself is added first: for a plain file the iterator below finds nothing, so this
    // is its whole size.
    add(result, path);
    QDirIterator items(path,
                       QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (items.hasNext())
        add(result, items.next());
    return result;
}

QString byteCount(std::int64_t bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

Reading read(const QString &folder, const QDateTime &now)
{
    Reading reading;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                | QDir::NoDotAndDotDot,
                                            QDir::Name);
    for (const QString &name : names) {
        // Recorded before the filter, so the names also hold finished and hidden files.
        reading.names.insert(name);
        if (name.startsWith(u'.') || !isPartial(name))
            continue;
        const Usage size = usage(dir.filePath(name));
        // An invalid time means the entry could not be read. A change exactly 600 seconds old is
        // already stalled, while one dated after now gives a negative age and counts as recent.
        if (!size.modified.isValid() || size.modified.msecsTo(now) >= RecentSeconds * 1000)
            continue;
        Job job;
        job.id = QStringLiteral("download:") + name;
        // Cuts only the partial extension: "film.mkv.crdownload" becomes "film.mkv". isPartial()
        // has made sure there is a dot.
        job.title = name.left(name.lastIndexOf(u'.'));
        job.detail = byteCount(size.bytes);
        // This is the time of the reading, so it differs from one reading to the next for the same
        // download.
        job.started = now;
        reading.jobs.append(job);
    }
    return reading;
}

bool requestAccess(Defaults &defaults, const QString &folder)
{
    const QDir dir(folder);
    // "." and ".." are deliberately not filtered out here: they keep the list of a readable but
    // empty folder from being empty.
    const bool readable = dir.exists() && dir.isReadable()
                          && !dir.entryList(QDir::AllEntries | QDir::Hidden).isEmpty();
    // A refusal is stored too, and replaces an earlier yes.
    defaults.setBool(SettingKey::downloadsAllowed, readable);
    return readable;
}

} // namespace DownloadsSource
