#include "Core/Files/BoundedFile.h"

#include <QFile>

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

} // namespace

BoundedFile::Read BoundedFile::read(const QString &path, qint64 maxBytes, Links links)
{
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0);
    const Descriptor file(::open(QFile::encodeName(path).constData(), flags));
    if (file.fd() < 0) {
        if (errno == ENOENT)
            return failure(Problem::Missing, errno);
        // A link loop, or a link where none may be.
        if (errno == ELOOP)
            return failure(Problem::NotARegularFile, errno);
        return failure(Problem::Unreadable, errno);
    }
    struct stat status;
    if (::fstat(file.fd(), &status) != 0)
        return failure(Problem::Unreadable, errno);
    if (!S_ISREG(status.st_mode))
        return failure(Problem::NotARegularFile);
    if (status.st_size > maxBytes)
        return failure(Problem::TooLarge);

    QByteArray bytes;
    bytes.reserve(qsizetype(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.fd(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return failure(Problem::Unreadable, errno);
        if (count == 0)
            break;
        // It may grow while being read.
        if (bytes.size() + count > maxBytes)
            return failure(Problem::TooLarge);
        bytes.append(buffer, count);
    }
    return bytes;
}
