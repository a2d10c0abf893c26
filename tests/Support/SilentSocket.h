#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

// A Unix socket that takes connections into its backlog and never answers:
// a peer (the sound server, say) that is there but hung.
class SilentSocket final
{
public:
    SilentSocket()
    {
        m_path = m_dir.filePath(QStringLiteral("silent"));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = m_path.toLocal8Bit();
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_fd, 64) != 0)
            m_path.clear();
    }
    ~SilentSocket() { ::close(m_fd); }
    SilentSocket(const SilentSocket &) = delete;
    SilentSocket &operator=(const SilentSocket &) = delete;

    // Empty when the socket could not be made.
    const QString &path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    int m_fd = -1;
};
