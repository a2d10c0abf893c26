/*
 * Checks that the session counts as locked only when logind says so, using a mock login1 service
 * with one session. lockNow() leads to logind's Lock signal, the Locker object answers it by
 * setting the locked hint, and that change brings didLock. The second test has no Locker, so the
 * time limit runs out and lockUnavailable is sent instead.
 */
#include "Platform/Linux/LogindScreenLock.h"
#include "Support/DBusMock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const QString s_login1 = QStringLiteral("org.freedesktop.login1");
const QString s_sessionPath = QStringLiteral("/org/freedesktop/login1/session/c1");

// A mock logind on the private session bus, standing in for the system bus.
class MockLogind : public DBusMock
{
public:
    MockLogind()
        : DBusMock(s_login1, {"--template", "logind"})
    {
        // Without a running mock nobody would answer the calls below; the tests see the same
        // ready() and skip.
        if (!ready())
            return;
        auto bus = QDBusConnection::sessionBus();
        QDBusInterface mock(s_login1, "/org/freedesktop/login1", "org.freedesktop.DBus.Mock", bus);
        // The session belongs to the user running the test and is marked active. Its id c1 is the
        // end of s_sessionPath.
        mock.call("AddSession", "c1", "seat0", quint32(::getuid()), "user", true);
        // Whatever process id is asked for, the answer is session c1, so a lookup by process ends
        // at the session the tests change.
        mock.call("AddMethod",
                  "org.freedesktop.login1.Manager",
                  "GetSessionByPID",
                  "u",
                  "o",
                  "ret = '/org/freedesktop/login1/session/c1'");
    }
};

// Plays the screen locker: answers logind's Lock signal by setting the hint.
class Locker : public QObject
{
    Q_OBJECT

public:
    Locker()
    {
        // The subscription has to be in place before lockNow() is called, or the signal would pass
        // unheard.
        QDBusConnection::sessionBus().connect(s_login1,
                                              s_sessionPath,
                                              "org.freedesktop.login1.Session",
                                              "Lock",
                                              this,
                                              SLOT(lock()));
    }

public slots:
    void lock()
    {
        QDBusInterface session(s_login1,
                               s_sessionPath,
                               "org.freedesktop.login1.Session",
                               QDBusConnection::sessionBus());
        // Sent without waiting, because this slot runs on the thread that also has to receive the
        // resulting change.
        session.asyncCall("SetLockedHint", true);
    }
};

} // namespace

TEST(LogindScreenLock, aLockCountsOnlyOnceTheSessionConfirmsIt)
{
    MockLogind logind;
    if (!logind.ready())
        GTEST_SKIP() << "needs a private session bus and python3-dbusmock";
    Locker locker;

    auto bus = QDBusConnection::sessionBus();
    // One connection serves as both buses. The limit of 20 seconds is generous, so a slow mock is
    // not taken for an unanswered lock.
    LogindScreenLock lock(bus, bus, std::chrono::seconds(20));
    EXPECT_FALSE(lock.isLocked());
    QSignalSpy locked(&lock, &ScreenLock::didLock);
    QSignalSpy unavailable(&lock, &ScreenLock::lockUnavailable);

    lock.lockNow();
    // Waiting runs the event loop, in which both the Locker's slot and the hint's change are
    // delivered.
    ASSERT_TRUE(locked.wait(30000));
    EXPECT_TRUE(lock.isLocked());
    EXPECT_EQ(unavailable.count(), 0);

    QSignalSpy unlocked(&lock, &ScreenLock::didUnlock);
    QDBusInterface session(s_login1, s_sessionPath, "org.freedesktop.login1.Session", bus);
    // The hint is cleared from outside, without a call on the lock object, so didUnlock has to
    // come from watching the session.
    session.call("SetLockedHint", false);
    ASSERT_TRUE(unlocked.wait(30000));
    EXPECT_FALSE(lock.isLocked());
}

TEST(LogindScreenLock, anUnansweredLockIsUnavailableNotLocked)
{
    MockLogind logind;
    if (!logind.ready())
        GTEST_SKIP() << "needs a private session bus and python3-dbusmock";

    // No locker runs and no screen saver answers.
    auto bus = QDBusConnection::sessionBus();
    // Running out of time is the expected result here, so the limit is short.
    LogindScreenLock lock(bus, bus, std::chrono::milliseconds(200));
    QSignalSpy locked(&lock, &ScreenLock::didLock);
    QSignalSpy unavailable(&lock, &ScreenLock::lockUnavailable);

    lock.lockNow();
    ASSERT_TRUE(unavailable.wait(30000));
    EXPECT_EQ(locked.count(), 0);
    EXPECT_FALSE(lock.isLocked());
}

#include "LogindScreenLockTest.moc"
