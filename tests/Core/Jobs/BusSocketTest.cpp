/*
 * Checks how BusSocket decides whether a bus can be reached by one user only. The first test needs
 * no bus: it builds folders with chosen modes, puts socket files in them and asks pathReach about
 * each path. The second starts a private daemon, connects to it and reads the kind, name and owner
 * of the socket from the connection before asking for its reach. Whatever cannot be shown gives
 * Unproved, and the user is passed in, so another user is played by adding one to our own id.
 */
#include "Core/Jobs/BusSocket.h"

#include "Support/PrivateBus.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Reach = BusSocket::Reach;

// A socket file at the path, as a bus daemon leaves one.
bool bindSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A name as long as sun_path is refused too, which leaves room for the closing zero from the
    // zeroed struct.
    if (std::size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind makes the file and closing the descriptor leaves it in place, so the path goes on
    // naming a socket although nobody listens.
    const bool bound = fd >= 0
                       && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// mkdir takes the bits of the umask away from the mode, so chmod sets it again in full. With a
// umask of 022, 0777 would come out as 0755 and the "everyone" folder would be no different from
// "open".
bool makeFolder(const QString &path, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::mkdir(name.constData(), mode) == 0 && ::chmod(name.constData(), mode) == 0;
}

} // namespace

TEST(BusSocket, onlyAFolderNoOtherUserMayEnterOrMoveProvesTheBusOurs)
{
    // Laid out in a folder anyone may enter, in /tmp: only what is built
    // inside decides.
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    // QTemporaryDir makes its folder for the owner only, and that alone would prove every path
    // inside it.
    ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    const QString root = base.path();
    // Entering a folder takes the execute bit: 0710 gives it to the group and 0701 to others,
    // while 0744 lets them list the names but not go in.
    struct Folder
    {
        const char *path;
        mode_t mode;
    };
    // mkdir makes one level at a time, so a parent has to stand before the folders inside it.
    const Folder folders[] = {
        {"private", 0700},
        {"private/open", 0755},
        {"open", 0755},
        {"everyone", 0777},
        {"group", 0710},
        {"others", 0701},
        {"readable", 0744},
        {"movable", 0777},
        {"movable/private", 0700},
        {"sticky", 01777},
        {"sticky/private", 0700},
    };
    for (const Folder &folder : folders)
        ASSERT_TRUE(makeFolder(root + '/' + QLatin1String(folder.path), folder.mode))
            << folder.path;
    for (const char *socket : {"private/bus",
                               "private/open/bus",
                               "open/bus",
                               "everyone/bus",
                               "group/bus",
                               "others/bus",
                               "readable/bus",
                               "movable/private/bus",
                               "sticky/private/bus"})
        ASSERT_TRUE(bindSocket(root + '/' + QLatin1String(socket))) << socket;
    QFile plain(root + QStringLiteral("/private/file"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The link leads to the private folder, whose direct path is proved, so only the link itself
    // can make the difference.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/private"), root + QStringLiteral("/link")));

    struct Case
    {
        const char *name;
        QString path;
        uid_t user;
        Reach reach;
    };
    const uid_t own = ::getuid();
    // One closed folder on the way is enough: private/open/bus is proved although "open" lets
    // anyone enter. It must also stay in its place. Others may write to "movable" and so could
    // rename the private folder in it, while the sticky bit in 01777 leaves renaming to the
    // owners. The same path asked about for own + 1 is unproved, because folder and socket belong
    // to somebody else.
    const Case cases[] = {
        {"a desktop session's layout", root + "/private/bus", own, Reach::OurUserOnly},
        {"deeper inside a private folder", root + "/private/open/bus", own, Reach::OurUserOnly},
        {"a private folder in a sticky one, as in /tmp",
         root + "/sticky/private/bus",
         own,
         Reach::OurUserOnly},
        {"a folder anyone may enter", root + "/open/bus", own, Reach::Unproved},
        {"a folder anyone may write", root + "/everyone/bus", own, Reach::Unproved},
        {"a folder its group may enter", root + "/group/bus", own, Reach::Unproved},
        {"a folder others may enter", root + "/others/bus", own, Reach::Unproved},
        {"a folder others may only list", root + "/readable/bus", own, Reach::OurUserOnly},
        {"a private folder others may move away",
         root + "/movable/private/bus",
         own,
         Reach::Unproved},
        {"a link on the way", root + "/link/bus", own, Reach::Unproved},
        {"another user's folder and socket", root + "/private/bus", own + 1, Reach::Unproved},
        {"not a socket", root + "/private/file", own, Reach::Unproved},
        {"nothing there", root + "/private/none", own, Reach::Unproved},
        {"a way back up", root + "/private/../private/bus", own, Reach::Unproved},
        {"a relative path", QStringLiteral("private/bus"), own, Reach::Unproved},
        {"no path", QString(), own, Reach::Unproved},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BusSocket::pathReach(QFile::encodeName(c.path).toStdString(), c.user), c.reach);
    }
}

// What the connection itself shows: where the bus listens and who runs it.
TEST(BusSocket, readsTheSocketOfTheConnection)
{
    QTemporaryDir folder; // only our user may enter it
    ASSERT_TRUE(folder.isValid());
    struct Case
    {
        const char *name;
        QString listen;
        BusSocket::Kind kind;
        Reach reach;
    };
    // An abstract socket has no file, so no folder guards it: its name begins with the path of a
    // private folder and it is still unproved.
    const Case cases[] = {
        {"a file in a private folder",
         QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("bus")),
         BusSocket::Kind::Path,
         Reach::OurUserOnly},
        {"an abstract socket",
         QStringLiteral("unix:abstract=") + folder.filePath(QStringLiteral("abstract")),
         BusSocket::Kind::Abstract,
         Reach::Unproved},
    };
    // GTEST_SKIP leaves the test at once, so a machine without the daemon reports a skip and not a
    // failure.
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PrivateBus daemon(QProcessEnvironment::systemEnvironment(), c.listen);
        const QString &address = daemon.address();
        ASSERT_FALSE(address.isEmpty());
        {
            // The inner block ends this connection object before the name is disconnected below,
            // so that no reference to it is left.
            QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("read"));
            ASSERT_TRUE(bus.isConnected());
            const BusSocket socket = BusSocket::of(bus);
            EXPECT_EQ(socket.kind, c.kind);
            // Takes everything after the first "=", so "unix:path=/x/bus" gives "/x/bus". For the
            // abstract socket this is the name without the zero byte that the kernel puts before
            // it.
            EXPECT_EQ(socket.name, c.listen.section(u'=', 1).toStdString());
            // The test started the daemon itself, so it runs as the same user.
            EXPECT_EQ(socket.listenerUid, ::getuid());
            EXPECT_EQ(socket.reach(::getuid()), c.reach);
            EXPECT_EQ(socket.reach(::getuid() + 1), Reach::Unproved) << "another user's bus";
        }
        // Both turns use the name "read", and connectToBus hands back an existing connection of
        // that name, so without this the second turn would still talk to the first daemon.
        QDBusConnection::disconnectFromBus(QStringLiteral("read"));
    }
    // No connection was ever made under this name, and the answer is a kind of its own rather than
    // a failure.
    EXPECT_EQ(BusSocket::of(QDBusConnection(QStringLiteral("none"))).kind, BusSocket::Kind::Other);
}
