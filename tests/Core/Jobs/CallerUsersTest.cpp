/*
 * Runs a private bus daemon for each kind of listening address and asks CallerUsers for the user
 * behind a known name on it. The address handed to CallerUsers is the one BusSocket reads from the
 * application's open connection, so a correct answer shows that both are on the same bus.
 */
#include "Core/Jobs/CallerUsers.h"

#include "Core/Jobs/BusSocket.h"
#include "Support/PrivateBus.h"

#include <QDBusConnection>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>

#include <unistd.h>

// The watching connection reaches the bus the application's connection is on,
// whether the bus listens on a file or on an abstract socket.
TEST(CallerUsers, watchesTheBusOfTheConnection)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString cases[] = {
        QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("bus")),
        QStringLiteral("unix:abstract=") + folder.filePath(QStringLiteral("abstract")),
    };
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    for (const QString &listen : cases) {
        SCOPED_TRACE(listen.toStdString());
        const PrivateBus daemon(QProcessEnvironment::systemEnvironment(), listen);
        const QString &address = daemon.address();
        ASSERT_FALSE(address.isEmpty());
        {
            QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("watched"));
            ASSERT_TRUE(bus.isConnected());
            const std::string watched = BusSocket::of(bus).address();
            // Only the part before the first equals sign is compared, "unix:path" in the first
            // round and "unix:abstract" in the second.
            EXPECT_TRUE(QString::fromStdString(watched).startsWith(listen.section(u'=', 0, 0)))
                << watched;

            CallerUsers users(watched);
            ASSERT_TRUE(users.start());
            // A name that is there: our own connection's.
            std::promise<std::optional<uid_t>> answer;
            ASSERT_TRUE(users.find(bus.baseService(),
                                   [&](std::optional<uid_t> uid) { answer.set_value(uid); }));
            auto future = answer.get_future();
            // This wait does not turn an event loop, so the answer must not depend on this
            // thread's loop.
            ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
            EXPECT_EQ(future.get(), ::getuid());
        }
        // connectToBus returns the existing connection for a name in use, so the name is freed
        // before the next round's daemon.
        QDBusConnection::disconnectFromBus(QStringLiteral("watched"));
    }
}
