#include "Core/FileWrite.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <variant>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

static FileWrite failure(const char *step)
{
    const int error = errno;
    return {QString::fromLatin1(step) + QStringLiteral(": ")
                + QString::fromLocal8Bit(std::strerror(error)),
            error};
}

static FileWrite refusal(mode_t mode)
{
    const char *kind = S_ISDIR(mode)                    ? "a folder"
                       : S_ISFIFO(mode)                 ? "a FIFO"
                       : S_ISSOCK(mode)                 ? "a socket"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                        : "something else";
    return {QStringLiteral("what is there is %1, not a regular file").arg(QString::fromLatin1(kind)),
            S_ISDIR(mode) ? EISDIR : EINVAL};
}

// A link is followed, so a settings file kept as a link to elsewhere stays one. What the
// path names in the end must be a regular file or nothing: renaming over a FIFO, a device
// or a socket would replace the node, writing through it would feed the device.
static std::variant<QByteArray, FileWrite> savedPath(QByteArray path)
{
    for (int links = 0; links < 40; ++links) {
        struct stat status;
        if (::lstat(path.constData(), &status) != 0)
            return errno == ENOENT ? std::variant<QByteArray, FileWrite>(path)
                                   : failure("looking at what is there");
        if (S_ISREG(status.st_mode))
            return path;
        if (!S_ISLNK(status.st_mode))
            return refusal(status.st_mode);
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t size = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (size < 0 || size >= target.size())
            return failure("following the link there");
        target.truncate(size);
        if (!target.startsWith('/'))
            target.prepend(path.left(path.lastIndexOf('/') + 1));
        path = target;
    }
    errno = ELOOP;
    return failure("following the link there");
}

FileWrite FileWrite::write(const QString &path, const QByteArray &bytes, Existing existing)
{
    QByteArray target = QFile::encodeName(path);
    if (existing == Existing::Replace) {
        std::variant<QByteArray, FileWrite> saved = savedPath(target);
        if (FileWrite *refused = std::get_if<FileWrite>(&saved))
            return *refused;
        target = std::get<QByteArray>(std::move(saved));
    }
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return failure("creating a temporary file beside it");
    // A replaced file keeps its mode.
    struct stat replaced;
    if (existing == Existing::Replace && ::stat(target.constData(), &replaced) == 0)
        ::fchmod(fd, replaced.st_mode & 07777);

    FileWrite result;
    qsizetype done = 0;
    while (result.ok() && done < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count == 0)
            errno = ENOSPC;
        if (count <= 0)
            result = failure("writing");
        else
            done += count;
    }
    if (result.ok() && ::fsync(fd) != 0)
        result = failure("flushing to disk");
    if (::close(fd) != 0 && result.ok())
        result = failure("closing");
    if (result.ok()) {
        const unsigned int flags = existing == Existing::Keep ? RENAME_NOREPLACE : 0;
        if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), flags) != 0)
            result = failure("putting it in place");
    }
    if (!result.ok())
        ::unlink(temporary.constData());
    return result;
}
