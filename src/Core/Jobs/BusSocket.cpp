#include "Core/Jobs/BusSocket.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace {

std::string escaped(const std::string &value)
{
    char *text = dbus_address_escape_value(value.c_str());
    if (!text)
        return {};
    std::string result = text;
    dbus_free(text);
    return result;
}

// No one but us and root can rename or replace what lies in it.
bool isSteady(const struct stat &folder, uid_t ownUid)
{
    if (folder.st_uid != ownUid && folder.st_uid != 0)
        return false;
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (folder.st_mode & S_ISVTX) != 0;
}

} // namespace

BusSocket BusSocket::of(const QDBusConnection &bus)
{
    BusSocket socket;
    auto *connection = static_cast<DBusConnection *>(bus.internalPointer());
    int fd = -1;
    if (!connection || !dbus_connection_get_unix_fd(connection, &fd))
        return socket;
    sockaddr_un peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0
        || peer.sun_family != AF_UNIX)
        return socket;
    const std::size_t nameLength = length - offsetof(sockaddr_un, sun_path);
    if (nameLength == 0 || nameLength > sizeof peer.sun_path)
        return socket;
    // An abstract socket's name starts with a NUL and runs to the end.
    if (peer.sun_path[0] == '\0') {
        socket.kind = Kind::Abstract;
        socket.name.assign(peer.sun_path + 1, nameLength - 1);
    } else {
        socket.kind = Kind::Path;
        socket.name.assign(peer.sun_path, ::strnlen(peer.sun_path, nameLength));
    }
    // Who listens on it, as the kernel recorded when it started listening.
    ucred listener{};
    socklen_t credentialsLength = sizeof listener;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &listener, &credentialsLength) == 0
        && credentialsLength == sizeof listener)
        socket.listenerUid = listener.uid;
    return socket;
}

std::string BusSocket::address() const
{
    switch (kind) {
    case Kind::Path:
        return "unix:path=" + escaped(name);
    case Kind::Abstract:
        return "unix:abstract=" + escaped(name);
    case Kind::Other:
        break;
    }
    return {};
}

BusSocket::Reach BusSocket::reach(uid_t ownUid) const
{
    // Anyone in the network namespace may open an abstract socket, and a bus
    // another user runs decides by its own rules who joins.
    if (kind != Kind::Path || listenerUid != ownUid)
        return Reach::Unproved;
    return pathReach(name, ownUid);
}

BusSocket::Reach BusSocket::pathReach(const std::string &path, uid_t ownUid)
{
    // Only a plain absolute path, whose folders are then its prefixes.
    if (!path.starts_with('/'))
        return Reach::Unproved;
    std::vector<std::string> parts;
    for (std::size_t start = 1; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        std::string part = path.substr(start, end - start);
        if (part == "." || part == "..")
            return Reach::Unproved;
        if (!part.empty())
            parts.push_back(std::move(part));
        start = end + 1;
    }
    struct stat status = {};
    if (parts.empty() || ::lstat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)
        || status.st_uid != ownUid)
        return Reach::Unproved;

    // Up from the socket's folder: ours as far as a folder that only we may
    // enter, and above that nothing another user could move away.
    bool closed = false;
    for (std::size_t depth = parts.size() - 1;; --depth) {
        std::string folder;
        for (std::size_t i = 0; i < depth; ++i)
            folder += '/' + parts[i];
        if (folder.empty())
            folder = "/";
        if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
            return Reach::Unproved;
        if (!closed) {
            if (status.st_uid != ownUid)
                return Reach::Unproved;
            closed = (status.st_mode & (S_IXGRP | S_IXOTH)) == 0;
        } else if (!isSteady(status, ownUid)) {
            return Reach::Unproved;
        }
        if (depth == 0)
            break;
    }
    return closed ? Reach::OurUserOnly : Reach::Unproved;
}
