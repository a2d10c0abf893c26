#pragma once

#include "Core/Jobs/Job.h"
#include "Platform/AppWindows.h"

#include <QString>

#include <functional>
#include <optional>

// Brings the program a job runs in to the front. Only a copy already
// running from exactly the job's program path is activated: nothing is
// ever launched, and another copy of the same program is left alone.
class JobBringForward final
{
public:
    // The resolved executable of one of the user's own processes; none for
    // another user's process or one that is gone.
    using Executable = std::function<std::optional<QString>(qint64 pid)>;

    // The first window whose process runs the host's program; none when
    // the path does not resolve or no such process shows a window.
    static std::optional<AppWindows::WindowID> windowFor(const JobHost &host,
                                                         const QList<AppWindows::Window> &windows,
                                                         const Executable &executable);
    // False when nothing was activated.
    static bool bringForward(const JobHost &host, AppWindows &windows, const Executable &executable);

    // Reads /proc for processes of this user.
    static Executable ownProcesses();
    // What a desktop entry says of its program.
    struct DesktopEntry
    {
        QString name;
        QString exec;    // the first word of Exec=
        QString tryExec; // TryExec=, when given
        friend bool operator==(const DesktopEntry &, const DesktopEntry &) = default;
    };
    // The unlocalised Name=, Exec= and TryExec= of the [Desktop Entry]
    // group; none without a name.
    static std::optional<DesktopEntry> parseDesktopEntry(const QByteArray &text);
    // The name of the first entry whose program resolves to the path, else
    // the path's file name; ".app" is dropped wherever it occurs.
    static QString appName(const QString &app, const QList<DesktopEntry> &entries);
    // The same over the desktop entries installed for this user, once they are read.
    static QString appName(const QString &app);
    // Every entry under the folders that reads as one.
    static QList<DesktopEntry> readEntries(const QStringList &folders);
};
