#include "Core/FileWrite.h"

#include <QFile>

#include <cerrno>
#include <cstring>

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

FileWrite FileWrite::write(const QString &path, const QByteArray &bytes, Existing existing)
{
    const QByteArray target = QFile::encodeName(path);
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
