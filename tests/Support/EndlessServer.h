/*
 * Feeds one local client a response body without end and counts the bytes that went out. The
 * constructor listens before it starts the thread, so url() can be used at once. The thread runs
 * serve(), while the caller may read sent() or destroy the object, which is why m_sent and m_stop
 * are atomic.
 */
#pragma once

#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// An HTTP server on its own thread whose one answer never ends: it sends as fast as the client
// takes. It stops by itself after MaxBytes or MaxTime, and when the client goes.
class EndlessServer
{
public:
    static constexpr qint64 MaxBytes = 256 * 1024 * 1024;
    static constexpr std::chrono::seconds MaxTime{20};

    EndlessServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // Port 0 lets the kernel choose a free one, and getsockname() reads it back; if a step
        // fails, m_port stays 0.
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) == 0
            && ::listen(m_listener, 1) == 0
            && ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~EndlessServer()
    {
        m_stop = true;
        // The join comes before close() because serve() may still be using the listener.
        m_thread.join();
        ::close(m_listener);
    }

    // What this process holds in memory now.
    static qint64 residentBytes()
    {
        long pages = 0;
        long resident = 0;
        if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
                resident = 0;
            std::fclose(statm);
        }
        // The second field of statm counts pages, so 5000 resident pages of 4096 bytes give
        // 20,480,000; an unreadable file gives 0.
        return qint64(resident) * ::sysconf(_SC_PAGESIZE);
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/endless").arg(m_port)); }
    qint64 sent() const { return m_sent; }

private:
    void serve()
    {
        const auto start = std::chrono::steady_clock::now();
        const auto timeLeft = [&] { return std::chrono::steady_clock::now() - start < MaxTime; };
        pollfd waiting{m_listener, POLLIN, 0};
        while (!m_stop && timeLeft() && ::poll(&waiting, 1, 50) == 0) {
        }
        if (m_stop || !timeLeft())
            return;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        char request[4096];
        [[maybe_unused]] const ssize_t ignored = ::recv(client, request, sizeof request, 0);
        // Without a Content-Length the body lasts until the connection closes, so the client can't
        // tell its size ahead.
        const char header[] = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                              "Connection: close\r\n\r\n";
        ::send(client, header, sizeof header - 1, MSG_NOSIGNAL);
        // Spaces are legal before a JSON value, so a parser has no reason to reject the body
        // early.
        const std::string chunk(64 * 1024, ' ');
        pollfd writing{client, POLLOUT, 0};
        while (!m_stop && timeLeft() && m_sent < MaxBytes) {
            if (::poll(&writing, 1, 50) <= 0)
                continue;
            // MSG_NOSIGNAL turns a vanished client into an error return instead of a SIGPIPE that
            // would end the process. MSG_DONTWAIT may take only part of the chunk, so count is
            // added, not the chunk's size.
            const ssize_t count = ::send(client,
                                         chunk.data(),
                                         chunk.size(),
                                         MSG_NOSIGNAL | MSG_DONTWAIT);
            if (count < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (count <= 0)
                break;
            m_sent += count;
        }
        ::close(client);
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop = false;
    std::atomic<qint64> m_sent = 0;
    std::thread m_thread;
};
