/*
 * Opens a path once, checks the opened descriptor rather than the path, and reads from that same
 * descriptor, so a path that changes in between cannot bring another kind of file past the check.
 * read() and readStart() share openRegular() for the opening and readUpTo() for the capped loop,
 * and Descriptor closes the file on every way out. read() refuses a file above its cap;
 * readStart() cuts it short and gives the full size beside the bytes.
 */
#include "Core/Files/BoundedFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString BoundedFile::Failure::errorText() const
{
    return QString::fromLocal8Bit(std::strerror(error));
}

namespace {

// Closes the descriptor once, at the end of its scope; copying is barred because two owners would
// close the same number twice.
class Descriptor final
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

BoundedFile::Failure failure(BoundedFile::Problem problem, int error = 0)
{
    return {problem, error};
}

// Opens without blocking and accepts a regular file only; the descriptor is
// negative on failure.
std::variant<int, BoundedFile::Failure> openRegular(const QString &path,
                                                    BoundedFile::Links links,
                                                    struct stat &status)
{
    using Problem = BoundedFile::Problem;
    // O_NONBLOCK lets the opening of a FIFO return at once, so that the S_ISREG check below gets
    // to refuse it. O_NOFOLLOW guards only the last part of the path: links among its folders are
    // still followed.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC
                      | (links == BoundedFile::Links::Refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0) {
        if (errno == ENOENT)
            return failure(Problem::Missing, errno);
        // A link loop, or a link where none may be.
        if (errno == ELOOP)
            return failure(Problem::NotARegularFile, errno);
        return failure(Problem::Unreadable, errno);
    }
    if (::fstat(fd, &status) != 0) {
        // Saved first, since close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        return failure(Problem::Unreadable, error);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return failure(Problem::NotARegularFile);
    }
    return fd;
}

// Reads until the end or the limit; false with errno set on a read error.
bool readUpTo(int fd, qint64 limit, QByteArray &bytes)
{
    char buffer[65536];
    for (;;) {
        // The last chunk is cut to the room left: with full reads, a limit of 70000 takes 65536
        // bytes, then 4464.
        const qint64 room = limit - bytes.size();
        if (room <= 0)
            return true;
        const ssize_t count = ::read(fd, buffer, size_t(std::min<qint64>(sizeof buffer, room)));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        bytes.append(buffer, count);
    }
}

} // namespace

BoundedFile::Read BoundedFile::read(const QString &path, qint64 maxBytes, Links links)
{
    struct stat status;
    const auto opened = openRegular(path, links, status);
    if (const auto *problem = std::get_if<Failure>(&opened))
        return *problem;
    const Descriptor file(std::get<int>(opened));
    if (status.st_size > maxBytes)
        return failure(Problem::TooLarge);

    QByteArray bytes;
    bytes.reserve(qsizetype(status.st_size));
    // One byte past the cap tells a file that just fits from one that grew: with a cap of 100,
    // reading 101 bytes means too large.
    if (!readUpTo(file.fd(), maxBytes + 1, bytes))
        return failure(Problem::Unreadable, errno);
    // It may grow while being read.
    if (bytes.size() > maxBytes)
        return failure(Problem::TooLarge);
    return bytes;
}

BoundedFile::StartRead BoundedFile::readStart(const QString &path, qint64 maxBytes)
{
    struct stat status;
    const auto opened = openRegular(path, Links::Follow, status);
    if (const auto *problem = std::get_if<Failure>(&opened))
        return *problem;
    const Descriptor file(std::get<int>(opened));
    Start start;
    start.fileSize = qint64(status.st_size);
    if (!readUpTo(file.fd(), maxBytes, start.bytes))
        return failure(Problem::Unreadable, errno);
    return start;
}
