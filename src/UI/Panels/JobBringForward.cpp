/*
 * Matches windows to a job's program by comparing canonical executable paths, and finds a readable
 * name for that program in the desktop entries. windowFor() picks the window and bringForward()
 * activates it; the process lookup is passed in, so the matching itself never touches /proc.
 * Looking up a name by path alone starts one background read of the entries and answers with the
 * file name until the shared list is filled.
 */
#include "UI/Panels/JobBringForward.h"

#include "Core/Files/BoundedFile.h"
#include "Core/WorkPool.h"
#include "Sources/ProcReader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <unistd.h>

std::optional<AppWindows::WindowID> JobBringForward::windowFor(
    const JobHost &host, const QList<AppWindows::Window> &windows, const Executable &executable)
{
    const QFileInfo app(host.app);
    // A relative path would resolve against this process's own working directory and could name a
    // different program, so it is refused.
    if (host.app.isEmpty() || !app.isAbsolute())
        return std::nullopt;
    const QString target = app.canonicalFilePath();
    if (target.isEmpty())
        return std::nullopt;
    for (const AppWindows::Window &window : windows) {
        if (!window.pid || *window.pid <= 0)
            continue;
        // A lookup that gives nothing never equals the target, so windows of unreadable processes
        // are passed over. The first match in list order wins.
        if (executable(*window.pid) == target)
            return window.id;
    }
    return std::nullopt;
}

bool JobBringForward::bringForward(const JobHost &host,
                                   AppWindows &windows,
                                   const Executable &executable)
{
    const std::optional<AppWindows::WindowID> window = windowFor(host,
                                                                 windows.windows(),
                                                                 executable);
    if (!window)
        return false;
    windows.activate(*window);
    return true;
}

JobBringForward::Executable JobBringForward::ownProcesses()
{
    return [](qint64 pid) -> std::optional<QString> {
        // The range check must come before the cast to 32 bits below, which would turn 4294967297
        // into process 1.
        if (pid <= 0 || pid > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        const QFileInfo process(QStringLiteral("/proc/%1").arg(pid));
        if (!process.exists() || process.ownerId() != ::getuid())
            return std::nullopt;
        return ProcReader::executable(std::int32_t(pid));
    };
}

std::optional<JobBringForward::DesktopEntry> JobBringForward::parseDesktopEntry(
    const QByteArray &text)
{
    DesktopEntry entry;
    bool inMain = false;
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            // Any other group header switches reading off again, so the Name= and Exec= of an
            // action group do not count.
            inMain = line == "[Desktop Entry]";
            continue;
        }
        if (!inMain || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        // Drops lines without an equals sign as well as those with nothing before it.
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QString value = QString::fromUtf8(line.mid(equals + 1).trimmed());
        // The first non-empty value of each key is kept. Keys must match exactly, so a translated
        // Name[de] is ignored. Exec is cut at the first space and then loses its quotes:
        // "/usr/bin/foo" %U becomes /usr/bin/foo.
        if (key == "Name" && entry.name.isEmpty())
            entry.name = value;
        else if (key == "Exec" && entry.exec.isEmpty())
            entry.exec = value.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty)
                             .remove(QLatin1Char('"'));
        else if (key == "TryExec" && entry.tryExec.isEmpty())
            entry.tryExec = value;
    }
    if (entry.name.isEmpty())
        return std::nullopt;
    return entry;
}

// Turns a command into a canonical path: an absolute one is taken as it stands, a bare name is
// searched for on the PATH. The result is empty when the program cannot be found.
static QString resolved(const QString &program)
{
    if (program.isEmpty())
        return {};
    const QString found = QFileInfo(program).isAbsolute() ? program
                                                          : QStandardPaths::findExecutable(program);
    return found.isEmpty() ? QString() : QFileInfo(found).canonicalFilePath();
}

QString JobBringForward::appName(const QString &app, const QList<DesktopEntry> &entries)
{
    const QString target = QFileInfo(app).canonicalFilePath();
    QString name = QFileInfo(app).fileName();
    if (!target.isEmpty()) {
        for (const DesktopEntry &entry : entries) {
            // The target is known not to be empty here, so an entry whose program is missing, and
            // so resolves to an empty string, cannot match.
            if (resolved(entry.tryExec) == target || resolved(entry.exec) == target) {
                name = entry.name;
                break;
            }
        }
    }
    name.remove(QStringLiteral(".app"));
    return name;
}

QList<JobBringForward::DesktopEntry> JobBringForward::readEntries(const QStringList &folders)
{
    // The list keeps the order of the folders. As appName() stops at the first match, an earlier
    // folder wins over a later one for the same program.
    QList<DesktopEntry> found;
    constexpr qint64 MaxEntryBytes = 64 * 1024;
    for (const QString &folder : folders) {
        QDirIterator files(folder,
                           {QStringLiteral("*.desktop")},
                           QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const BoundedFile::Read read = BoundedFile::read(files.next(), MaxEntryBytes);
            if (const QByteArray *bytes = std::get_if<QByteArray>(&read))
                if (const std::optional<DesktopEntry> entry = parseDesktopEntry(*bytes))
                    found.append(*entry);
        }
    }
    return found;
}

QString JobBringForward::appName(const QString &app)
{
    // Read once, on the work pool: every installed entry is hundreds of files, and a
    // tooltip or a screen reader asks on the main thread. Until then the file name serves.
    static QMutex mutex;
    static std::optional<QList<DesktopEntry>> entries;
    static bool reading = false;
    {
        // Guards both the list and the flag. The flag is never cleared, so the read starts at most
        // once per process. The overload called under the lock takes no lock itself, so it cannot
        // deadlock.
        const QMutexLocker lock(&mutex);
        if (entries)
            return appName(app, *entries);
        if (!reading) {
            reading = true;
            WorkPool::shared().start([folders = QStandardPaths::standardLocations(
                                          QStandardPaths::ApplicationsLocation)] {
                // The slow read happens before the lock is taken, so a caller on the main thread
                // does not wait for it.
                QList<DesktopEntry> found = readEntries(folders);
                const QMutexLocker lock(&mutex);
                entries = std::move(found);
            });
        }
    }
    return appName(app, {});
}
