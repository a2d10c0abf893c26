/*
 * Judges camera access by trying to open the video nodes in numeric order. The first node that
 * opens, or is refused for lack of permission, settles the answer.
 */
#include "Platform/Linux/V4lCameraAccess.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CameraAccess V4lCameraAccess::status(const QString &deviceDirectory)
{
    const QDir dir(deviceDirectory);
    // Device nodes are neither regular files nor folders, so QDir::System is needed to list them.
    QStringList nodes = dir.entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
    // video2 before video10.
    std::sort(nodes.begin(), nodes.end(), [](const QString &a, const QString &b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const QString &name : std::as_const(nodes)) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat info
        {};
        if (::stat(path.constData(), &info) != 0 || !S_ISCHR(info.st_mode))
            continue;
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return CameraAccess::Authorized;
        }
        // Other errors, such as a vanished device, say nothing about permission.
        if (errno == EACCES || errno == EPERM)
            return CameraAccess::Denied;
    }
    return CameraAccess::Authorized;
}
