#include "Support/StagedApp.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

constexpr int WaitMs = 30000;
// Longer than the tool or a second launch waits for an answer.
constexpr int HoldMs = 20000;

struct Ran
{
    int code = -1;
    QString err;
};

// The staged application whose main thread is held, as a long piece of work
// on a loaded machine holds it, while the tool and second launches call it.
class BusyApplication : public StagedApp
{
protected:
    void SetUp() override
    {
        // No idle start: the display opens only when asked.
        stage(R"({"welcomeSeen": true, "autoStart": false, "currentFace": "digitalClock"})",
              {"dbus-daemon"});
        if (!staged())
            return;
        ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
        // Listening once a status gets through.
        const bool listening = QTest::qWaitFor(
            [&] {
                run(QStringLiteral(VELMARCH_STAGE_DIR "/libexec/velmarch/velmarch"),
                    {QStringLiteral("status"), QStringLiteral("up")});
                return appSays(QStringLiteral("update \"cmd:"), 500);
            },
            WaitMs);
        ASSERT_TRUE(listening) << m_output.toStdString();
    }

    void TearDown() override
    {
        if (m_app.state() != QProcess::NotRunning)
            ::kill(pid_t(m_app.processId()), SIGCONT);
        release();
        StagedApp::TearDown();
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = stagedEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmarch.*.debug=true"));
        return env;
    }

    Ran run(const QString &program, const QStringList &arguments, qint64 *pid = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(program, arguments);
        if (!process.waitForStarted(WaitMs))
            return {};
        if (pid)
            *pid = process.processId();
        process.waitForFinished(WaitMs);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }

    // Stops the application's main thread; its other threads run on.
    void hold()
    {
        m_hold.start(QStringLiteral(VELMARCH_HOLD_THREAD),
                     {QString::number(m_app.processId()), QString::number(HoldMs)});
        ASSERT_TRUE(m_hold.waitForStarted(WaitMs));
        m_hold.waitForReadyRead(WaitMs);
        if (!m_hold.readAllStandardOutput().startsWith("held"))
            GTEST_SKIP() << "cannot hold a thread here: "
                         << m_hold.readAllStandardError().toStdString();
    }

    void release()
    {
        if (m_hold.state() == QProcess::NotRunning)
            return;
        m_hold.terminate();
        m_hold.waitForFinished(WaitMs);
    }

    bool appSaysMatch(const QRegularExpression &pattern)
    {
        return QTest::qWaitFor(
            [&] {
                m_output += QString::fromUtf8(m_app.readAll());
                return pattern.match(m_output).hasMatch();
            },
            WaitMs);
    }

    QProcess m_hold;
};

} // namespace

TEST_F(BusyApplication, aCommandsEndArrivesWhileTheMainThreadIsHeld)
{
    ASSERT_NO_FATAL_FAILURE(hold());
    qint64 pid = 0;
    const Ran tool = run(QStringLiteral(VELMARCH_STAGE_DIR "/libexec/velmarch/velmarch"),
                         {QStringLiteral("run"), QStringLiteral("--"), QStringLiteral("true")},
                         &pid);
    const bool heldThroughout = m_hold.state() == QProcess::Running;
    release();

    EXPECT_EQ(tool.code, 0);
    EXPECT_EQ(tool.err, QString()) << "both messages were answered";
    EXPECT_TRUE(heldThroughout);
    EXPECT_TRUE(
        appSaysMatch(QRegularExpression(QStringLiteral("update \"cmd:%1:\\d+\" done").arg(pid))))
        << m_output.toStdString();
}

TEST_F(BusyApplication, aToggleFromASecondLaunchIsHonouredWhileTheMainThreadIsHeld)
{
    ASSERT_NO_FATAL_FAILURE(hold());
    const Ran second = run(QStringLiteral(VELMARCH_STAGE_DIR "/bin/velmarch-app"),
                           {QStringLiteral("--toggle-display")});
    const bool heldThroughout = m_hold.state() == QProcess::Running;
    release();

    EXPECT_EQ(second.code, 0);
    EXPECT_FALSE(second.err.contains(QStringLiteral("did not answer"))) << second.err.toStdString();
    EXPECT_TRUE(heldThroughout);
    EXPECT_TRUE(appSays(QStringLiteral("display opened on"))) << m_output.toStdString();
}

TEST_F(BusyApplication, aCommandsEndWaitsOutAStoppedApplication)
{
    // Every thread stands still, as on a machine that swaps.
    const auto pid = pid_t(m_app.processId());
    ::kill(pid, SIGSTOP);
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(QStringLiteral(VELMARCH_STAGE_DIR "/libexec/velmarch/velmarch"),
               {QStringLiteral("run"), QStringLiteral("--"), QStringLiteral("true")});
    ASSERT_TRUE(tool.waitForStarted(WaitMs));
    const qint64 toolPid = tool.processId();
    // Past the wait for the start, within the wait for the end.
    QTest::qSleep(3000);
    ::kill(pid, SIGCONT);
    ASSERT_TRUE(tool.waitForFinished(WaitMs));

    EXPECT_EQ(tool.exitCode(), 0);
    EXPECT_EQ(tool.readAllStandardError(), QByteArray()) << "the end was answered";
    EXPECT_TRUE(appSaysMatch(
        QRegularExpression(QStringLiteral("update \"cmd:%1:\\d+\" done").arg(toolPid))))
        << m_output.toStdString();
}

TEST_F(BusyApplication, aCallerThatLeftBeforeItWasNamedIsNotCalledAnotherUser)
{
    const auto pid = pid_t(m_app.processId());
    ::kill(pid, SIGSTOP);
    // Sent with no answer wanted; the sender is gone when the application wakes.
    run(QStringLiteral("dbus-send"),
        {QStringLiteral("--session"),
         QStringLiteral("--type=method_call"),
         QStringLiteral("--dest=com.velmarch.Velmarch"),
         QStringLiteral("/com/velmarch/Velmarch"),
         QStringLiteral("com.velmarch.command"),
         QStringLiteral("dict:string:string:id,cmd:gone,title,T")});
    ::kill(pid, SIGCONT);

    ASSERT_TRUE(appSays(QStringLiteral("dropped a call from"))) << m_output.toStdString();
    EXPECT_TRUE(appSays(QStringLiteral("the bus could not name its user")))
        << m_output.toStdString();
    EXPECT_FALSE(m_output.contains(QStringLiteral("not our user")));
}
