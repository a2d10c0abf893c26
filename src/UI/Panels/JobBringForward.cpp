#include "UI/Panels/JobBringForward.h"

#include "Sources/ProcReader.h"

#include <QFileInfo>

#include <unistd.h>

std::optional<AppWindows::WindowID> JobBringForward::windowFor(
    const JobHost &host, const QList<AppWindows::Window> &windows, const Executable &executable)
{
    const QFileInfo app(host.app);
    if (host.app.isEmpty() || !app.isAbsolute())
        return std::nullopt;
    const QString target = app.canonicalFilePath();
    if (target.isEmpty())
        return std::nullopt;
    for (const AppWindows::Window &window : windows) {
        if (!window.pid || *window.pid <= 0)
            continue;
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
        if (pid <= 0 || pid > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        const QFileInfo process(QStringLiteral("/proc/%1").arg(pid));
        if (!process.exists() || process.ownerId() != ::getuid())
            return std::nullopt;
        return ProcReader::executable(std::int32_t(pid));
    };
}

QString JobBringForward::appName(const QString &app)
{
    QString name = QFileInfo(app).fileName();
    name.remove(QStringLiteral(".app"));
    return name;
}
