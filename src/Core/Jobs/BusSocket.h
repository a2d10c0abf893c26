#pragma once

#include <QDBusConnection>

#include <optional>
#include <string>

#include <sys/types.h>

// The socket a bus connection runs over, as the kernel reports it: what the
// bus itself proves about who else can be connected to it.
struct BusSocket
{
    enum class Kind { Other, Path, Abstract };
    enum class Reach {
        OurUserOnly, // every connection on the bus is one of our user's
        Unproved,
    };

    Kind kind = Kind::Other; // TCP, or no connection at all, is Other
    std::string name;        // the path, or the abstract name without its leading NUL
    std::optional<uid_t> listenerUid;

    static BusSocket of(const QDBusConnection &bus);

    // An address that reaches the same bus; empty when it is not a local socket.
    std::string address() const;
    Reach reach(uid_t ownUid) const;
    // Only our user reaches a socket of ours that lies past a folder only we
    // may enter, when no one else can move that folder away: decided from the
    // file system, without following links.
    static Reach pathReach(const std::string &path, uid_t ownUid);
};
