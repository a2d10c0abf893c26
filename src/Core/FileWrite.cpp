#include "Core/FileWrite.h"

#include "Core/PromisedWork.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <variant>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// As many links as the kernel follows in one path.
static constexpr int MaxLinks = 40;
// Written a part at a time, so a quit sees a long write of a large file go on.
static constexpr qsizetype PartBytes = 1024 * 1024;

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
    for (int links = 0;; ++links) {
        struct stat status;
        if (::lstat(path.constData(), &status) != 0)
            return errno == ENOENT ? std::variant<QByteArray, FileWrite>(path)
                                   : failure("looking at what is there");
        if (S_ISREG(status.st_mode))
            return path;
        if (!S_ISLNK(status.st_mode))
            return refusal(status.st_mode);
        if (links == MaxLinks) {
            errno = ELOOP;
            return failure("following the link there");
        }
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t size = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (size < 0 || size >= target.size())
            return failure("following the link there");
        target.truncate(size);
        if (!target.startsWith('/'))
            target.prepend(path.left(path.lastIndexOf('/') + 1));
        path = target;
    }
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
    // A quit lets the write finish, or names it when the disk makes no progress.
    const PromisedWork::Scope promised(QStringLiteral("writing ") + path);
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return failure("creating a temporary file beside it");
    // Held while the file is written: removeLeftovers() passes over it. The kernel lets go
    // when the writer dies, so a copy cut short by a kill is found as left over.
    ::flock(fd, LOCK_EX);
    // A replaced file keeps its mode.
    struct stat replaced;
    if (existing == Existing::Replace && ::stat(target.constData(), &replaced) == 0)
        ::fchmod(fd, replaced.st_mode & 07777);

    FileWrite result;
    qsizetype done = 0;
    while (result.ok() && done < bytes.size()) {
        const ssize_t count = ::write(fd,
                                      bytes.constData() + done,
                                      size_t(std::min(bytes.size() - done, PartBytes)));
        if (count < 0 && errno == EINTR)
            continue;
        if (count == 0)
            errno = ENOSPC;
        if (count <= 0)
            result = failure("writing");
        else
            done += count;
        PromisedWork::moved();
    }
    if (result.ok() && ::fsync(fd) != 0)
        result = failure("flushing to disk");
    // Put in place, or removed, while still held: a finished copy is never taken for a
    // leftover. Flushed, the file has nothing left for close to report.
    if (result.ok()) {
        const unsigned int flags = existing == Existing::Keep ? RENAME_NOREPLACE : 0;
        if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), flags) != 0)
            result = failure("putting it in place");
    }
    if (!result.ok())
        ::unlink(temporary.constData());
    ::close(fd);
    return result;
}

// mkostemp's six characters.
static bool temporarySuffix(QByteArrayView suffix)
{
    if (suffix.size() != 6)
        return false;
    for (const char c : suffix) {
        if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

int FileWrite::removeLeftovers(const QString &path)
{
    std::variant<QByteArray, FileWrite> saved = savedPath(QFile::encodeName(path));
    const QByteArray *target = std::get_if<QByteArray>(&saved);
    if (!target)
        return 0;
    const qsizetype slash = target->lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".")
                                        : target->left(std::max<qsizetype>(1, slash));
    const QByteArray prefix = target->mid(slash + 1) + '.';
    int removed = 0;
    const QStringList names = QDir(QFile::decodeName(folder))
                                  .entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QByteArray encoded = QFile::encodeName(name);
        if (!encoded.startsWith(prefix)
            || !temporarySuffix(QByteArrayView(encoded).sliced(prefix.size())))
            continue;
        const QByteArray leftover = folder + '/' + encoded;
        const int fd = ::open(leftover.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat status;
        // Only our own regular files, and none that a writer still holds.
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(leftover.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}
