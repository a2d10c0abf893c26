/*
 * Runs the staged application as a process of its own on a private bus and judges it by the text
 * it logs. A test starts it with launchFirst, which returns once the bus name is taken, or with
 * launch where there is no bus to wait on. Messages then come from dbus-send, a second instance or
 * the staged tool, all given the same environment so that they meet on one bus. firstSays gathers
 * the log into m_firstOutput, which only grows, so a text seen once satisfies every later search
 * for it.
 */
#include "Support/CommandSend.h"
#include "Support/PrivateBus.h"
#include "Support/QtPrinters.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 30000;
const QString s_appName = QStringLiteral("com.velmarch.Velmarch");

// The staged application on a bus of its own, so no other test's use of the
// name gets in the way.
class Application : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_config.isValid());
        m_bus = std::make_unique<PrivateBus>();
        m_address = m_bus->address();
        if (m_address.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed or did not start";
    }

    // Also runs after a skip in SetUp or a test that started nothing, hence the check of the state
    // first.
    void TearDown() override
    {
        if (m_first.state() != QProcess::NotRunning) {
            m_first.terminate();
            if (!m_first.waitForFinished(WaitMs))
                m_first.kill();
            // Waits again because kill() returns before the process has ended; after a clean
            // finish this returns at once.
            m_first.waitForFinished(WaitMs);
        }
        // Qt keeps connections by name. Left open, "private" would be handed to the next test
        // still tied to this test's bus.
        QDBusConnection::disconnectFromBus(QStringLiteral("private"));
    }

    QProcessEnvironment environment(const QString &busAddress) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmarch.*.debug=true"));
        // Qt may otherwise log to the system's journal or the like, where reading the process
        // would not find it.
        env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
        env.insert(QStringLiteral("VELMARCH_CONFIG_DIR"), m_config.path());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        return env;
    }

    static QString appPath() { return QStringLiteral(VELMARCH_STAGE_DIR "/bin/velmarch-app"); }

    void launch(QProcess &process, const QString &busAddress)
    {
        process.setProcessEnvironment(environment(busAddress));
        // Logging goes to standard error while readAll() takes standard output, so the two are
        // joined for firstSays to see the log.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(appPath(), {});
        ASSERT_TRUE(process.waitForStarted(WaitMs)) << process.errorString().toStdString();
    }

    // Starts the first instance and waits until it owns the name.
    void launchFirst()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("private"));
        ASSERT_TRUE(bus.isConnected());
        // Watching starts before the launch so that no registration is missed. If the name is
        // already taken at the query below, the wait is skipped, as no second signal would come.
        QDBusServiceWatcher watcher(s_appName, bus, QDBusServiceWatcher::WatchForRegistration);
        QSignalSpy registered(&watcher, &QDBusServiceWatcher::serviceRegistered);
        launch(m_first, m_address);
        if (!bus.interface()->isServiceRegistered(s_appName).value()) {
            ASSERT_TRUE(registered.wait(WaitMs)) << "the application never took its bus name";
        }
    }

    // Reads the first instance's output until the text shows up.
    bool firstSays(const QString &text)
    {
        // One deadline covers all the reads together, so steady output without the text cannot
        // stretch the wait. An application that exits ends it early, as waitForReadyRead then
        // fails.
        const QDeadlineTimer deadline(WaitMs);
        while (!m_firstOutput.contains(text)) {
            if (deadline.hasExpired() || !m_first.waitForReadyRead(int(deadline.remainingTime())))
                return false;
            m_firstOutput += QString::fromUtf8(m_first.readAll());
        }
        return true;
    }

    // The dictionary is in dbus-send's notation, keys and values in turn: "id,cmd:x,title,T" sends
    // id = cmd:x and title = T.
    void send(const QString &dictionary)
    {
        QProcess sender;
        sender.setProcessEnvironment(environment(m_address));
        sender.start(QStringLiteral("dbus-send"), commandSend(dictionary));
        ASSERT_TRUE(sender.waitForFinished(WaitMs));
        ASSERT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().toStdString();
    }

    QTemporaryDir m_config;
    std::unique_ptr<PrivateBus> m_bus;
    QString m_address;
    QProcess m_first;
    QString m_firstOutput;
};

} // namespace

TEST_F(Application, messagesOnTheBusReachTheJobs)
{
    launchFirst();
    // No state is given here, and the log is still expected to call the job running.
    send(QStringLiteral("dict:string:string:id,cmd:x,title,T"));
    EXPECT_TRUE(firstSays(QStringLiteral("update \"cmd:x\" running")))
        << m_firstOutput.toStdString();
    send(QStringLiteral("dict:string:string:id,cmd:x,state,needsYou"));
    EXPECT_TRUE(firstSays(QStringLiteral("ignored a message"))) << m_firstOutput.toStdString();
    send(QStringLiteral("dict:string:string:id,cmd:x,remove,1"));
    EXPECT_TRUE(firstSays(QStringLiteral("remove \"cmd:x\""))) << m_firstOutput.toStdString();
}

TEST_F(Application, aSecondLaunchOpensSettingsInTheFirstAndExits)
{
    launchFirst();
    QProcess second;
    launch(second, m_address);
    ASSERT_TRUE(second.waitForFinished(WaitMs)) << "the second instance kept running";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_TRUE(firstSays(QStringLiteral("open settings"))) << m_firstOutput.toStdString();
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

TEST_F(Application, runsWithoutASessionBus)
{
    // The address names a socket in the temporary directory that nobody listens on, so connecting
    // fails. launchFirst would not do, as it waits for a name on a bus.
    launch(m_first, QStringLiteral("unix:path=") + m_config.filePath(QStringLiteral("no-bus")));
    EXPECT_TRUE(firstSays(QStringLiteral("No session bus"))) << m_firstOutput.toStdString();
    EXPECT_EQ(m_first.state(), QProcess::Running);
    EXPECT_EQ(m_firstOutput.count(QStringLiteral("No session bus")), 1);
}

// The whole road: an agent's hook and a user's command run the tool, the tool
// sends over the bus, and the application's jobs change.
TEST_F(Application, theToolsMessagesReachTheJobs)
{
    launchFirst();
    const QString tool = QStringLiteral(VELMARCH_STAGE_DIR "/libexec/velmarch/velmarch");

    QProcess hook;
    hook.setProcessEnvironment(environment(m_address));
    hook.start(tool, {QStringLiteral("claude-hook")});
    QFile payload(QStringLiteral(VELMARCH_TEST_DATA "/hooks/claude/UserPromptSubmit.json"));
    ASSERT_TRUE(payload.open(QIODevice::ReadOnly));
    hook.write(payload.readAll());
    // Closes the tool's standard input, so a read up to the end of the input can finish.
    hook.closeWriteChannel();
    ASSERT_TRUE(hook.waitForFinished(WaitMs));
    EXPECT_EQ(hook.exitCode(), 0);
    EXPECT_TRUE(hook.readAllStandardOutput().isEmpty()) << "hooks print nothing the agent reads";
    EXPECT_TRUE(
        firstSays(QStringLiteral("update \"claude:1f0c9a52-6a3e-4a55-9a1b-5d3e2f7c8b10\" running")))
        << m_firstOutput.toStdString();

    QProcess run;
    run.setProcessEnvironment(environment(m_address));
    run.start(tool, {QStringLiteral("run"), QStringLiteral("--"), QStringLiteral("false")});
    ASSERT_TRUE(run.waitForFinished(WaitMs));
    EXPECT_EQ(run.exitCode(), 1) << "the command's exit status passes through";
    // Waiting for the failure first makes sure the pattern below is matched against output that
    // already holds it.
    EXPECT_TRUE(firstSays(QStringLiteral(" failed"))) << m_firstOutput.toStdString();
    // The \1 demands the same quoted id in both lines, so one command must go from running to
    // failed. "cmd:" keeps the hook's job out, and (.|\n)* lets other lines stand between, since a
    // dot alone stops at a line's end.
    const QRegularExpression runningThenFailed(
        QStringLiteral("update (\"cmd:\\S+\") running\\n(.|\\n)*update \\1 failed"));
    EXPECT_TRUE(m_firstOutput.contains(runningThenFailed)) << m_firstOutput.toStdString();
}
