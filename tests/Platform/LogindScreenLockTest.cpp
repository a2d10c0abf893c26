#include "Platform/Linux/LogindScreenLock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const QString s_login1 = QStringLiteral("org.freedesktop.login1");
const QString s_sessionPath = QStringLiteral("/org/freedesktop/login1/session/c1");

// A mock logind on the private session bus, standing in for the system bus.
class MockLogind
{
public:
    MockLogind()
    {
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments({"-m", "dbusmock", "--session", "--template", "logind"});
        m_process.start();
        QElapsedTimer timer;
        timer.start();
        auto bus = QDBusConnection::sessionBus();
        while (timer.elapsed() < 10000 && !bus.interface()->isServiceRegistered(s_login1))
            m_process.waitForReadyRead(50);
        if (!bus.interface()->isServiceRegistered(s_login1))
            return;
        QDBusInterface mock(s_login1, "/org/freedesktop/login1", "org.freedesktop.DBus.Mock", bus);
        mock.call("AddSession", "c1", "seat0", quint32(::getuid()), "user", true);
        mock.call("AddMethod",
                  "org.freedesktop.login1.Manager",
                  "GetSessionByPID",
                  "u",
                  "o",
                  "ret = '/org/freedesktop/login1/session/c1'");
        m_ready = true;
    }
    ~MockLogind()
    {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }
    bool ready() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};

// Plays the screen locker: answers logind's Lock signal by setting the hint.
class Locker : public QObject
{
    Q_OBJECT

public:
    Locker()
    {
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
        session.asyncCall("SetLockedHint", true);
    }
};

bool skipWithoutBus()
{
    return qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
           || !QFile::exists("/usr/bin/python3");
}

} // namespace

TEST(LogindScreenLock, aLockCountsOnlyOnceTheSessionConfirmsIt)
{
    if (skipWithoutBus())
        GTEST_SKIP() << "needs a private session bus and python3-dbusmock";
    MockLogind logind;
    if (!logind.ready())
        GTEST_SKIP() << "python3-dbusmock is not installed";
    Locker locker;

    auto bus = QDBusConnection::sessionBus();
    LogindScreenLock lock(bus, bus, std::chrono::seconds(5));
    EXPECT_FALSE(lock.isLocked());
    QSignalSpy locked(&lock, &ScreenLock::didLock);
    QSignalSpy unavailable(&lock, &ScreenLock::lockUnavailable);

    lock.lockNow();
    ASSERT_TRUE(locked.wait(5000));
    EXPECT_TRUE(lock.isLocked());
    EXPECT_EQ(unavailable.count(), 0);

    QSignalSpy unlocked(&lock, &ScreenLock::didUnlock);
    QDBusInterface session(s_login1, s_sessionPath, "org.freedesktop.login1.Session", bus);
    session.call("SetLockedHint", false);
    ASSERT_TRUE(unlocked.wait(5000));
    EXPECT_FALSE(lock.isLocked());
}

TEST(LogindScreenLock, anUnansweredLockIsUnavailableNotLocked)
{
    if (skipWithoutBus())
        GTEST_SKIP() << "needs a private session bus and python3-dbusmock";
    MockLogind logind;
    if (!logind.ready())
        GTEST_SKIP() << "python3-dbusmock is not installed";

    // No locker runs and no screen saver answers.
    auto bus = QDBusConnection::sessionBus();
    LogindScreenLock lock(bus, bus, std::chrono::milliseconds(200));
    QSignalSpy locked(&lock, &ScreenLock::didLock);
    QSignalSpy unavailable(&lock, &ScreenLock::lockUnavailable);

    lock.lockNow();
    ASSERT_TRUE(unavailable.wait(5000));
    EXPECT_EQ(locked.count(), 0);
    EXPECT_FALSE(lock.isLocked());
}

#include "LogindScreenLockTest.moc"
