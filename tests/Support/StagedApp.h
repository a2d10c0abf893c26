#pragma once

#include "Support/PrivateBus.h"
#include "Support/StopProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <initializer_list>
#include <memory>

#include <gtest/gtest.h>

// The staged application on the test X server and a private bus, with a
// configuration folder of its own. Subclasses call stage() from SetUp and
// return when it skipped or failed.
class StagedApp : public ::testing::Test
{
protected:
    // Skips without the test display or one of the tools; writes the
    // defaults into the configuration folder (a sub-folder of the temporary
    // home when given) and starts the bus.
    void stage(const QByteArray &defaults,
               std::initializer_list<const char *> tools = {"dbus-daemon", "xdotool", "xwininfo"},
               const QString &configFolder = {})
    {
        m_display = qEnvironmentVariable("VELMARCH_TEST_DISPLAY");
        if (m_display.isEmpty())
            GTEST_SKIP() << "VELMARCH_TEST_DISPLAY is not set";
        for (const char *tool : tools) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        }
        ASSERT_TRUE(m_home.isValid());
        m_configPath = configFolder.isEmpty() ? m_home.path() : m_home.filePath(configFolder);
        ASSERT_TRUE(QDir().mkpath(m_configPath));
        QFile file(QDir(m_configPath).filePath(QStringLiteral("defaults.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(defaults);
        file.close();
        m_bus = std::make_unique<PrivateBus>(homeEnvironment(), m_busListen);
        ASSERT_FALSE(m_bus->address().isEmpty());
    }

    // This environment with its home and the XDG folders in the temporary
    // home: the services the bus starts on demand, such as the desktop's
    // calendar service, keep their files there, never in the user's.
    QProcessEnvironment homeEnvironment(
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) const
    {
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("xdg-config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        return env;
    }

    bool staged() const { return !IsSkipped() && !HasFatalFailure(); }

    // A tool run to its end in `env`, its standard output; one that does not
    // finish in time is killed, not left behind. Events go on meanwhile, for
    // tools that talk to fakes served by the test itself.
    static QString runTool(const QProcessEnvironment &env,
                           const QString &program,
                           const QStringList &arguments,
                           int waitMs)
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, waitMs)) {
            process.kill();
            process.waitForFinished(1000);
        }
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    void TearDown() override { stopProcess(m_app, m_stopWaitMs); }

    // What every run needs: the test display, logs on stderr, our folder
    // and bus.
    QProcessEnvironment stagedEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
        env.insert(QStringLiteral("VELMARCH_CONFIG_DIR"), m_configPath);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
        return env;
    }

    // Waits for the application to log text after what was last waited for;
    // the test's own bus objects and servers keep answering meanwhile.
    bool appSays(const QString &text, int waitMs = 30000)
    {
        const bool said = QTest::qWaitFor(
            [&] {
                m_output += QString::fromUtf8(m_app.readAll());
                return m_output.indexOf(text, m_read) >= 0;
            },
            waitMs);
        if (said)
            m_read = m_output.indexOf(text, m_read) + text.size();
        return said;
    }

    // Waits until the display has opened and closed so many times, then a
    // while longer for any toggle too many.
    void expectToggles(int opened, int closed, int waitMs = 30000)
    {
        const auto count = [this](const QString &text) {
            m_output += QString::fromUtf8(m_app.readAll());
            return m_output.count(text);
        };
        if (QTest::qWaitFor(
                [&] {
                    return count(QStringLiteral("display opened on")) >= opened
                           && count(QStringLiteral("display closed")) >= closed;
                },
                waitMs))
            QTest::qWait(1000);
        EXPECT_EQ(count(QStringLiteral("display opened on")), opened) << m_output.toStdString();
        EXPECT_EQ(count(QStringLiteral("display closed")), closed) << m_output.toStdString();
    }

    // Presses a key on the test display, as the user would.
    static void press(const QProcessEnvironment &env, const QString &key, int waitMs = 30000)
    {
        QProcess xdotool;
        xdotool.setProcessEnvironment(env);
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
        xdotool.waitForFinished(waitMs);
    }

    // The size of the test display's screen.
    static QSize screenSize(const QProcessEnvironment &env, int waitMs = 30000)
    {
        const QString root = runTool(env,
                                     QStringLiteral("xwininfo"),
                                     {QStringLiteral("-root")},
                                     waitMs);
        return {QRegularExpression(QStringLiteral("Width: (\\d+)")).match(root).captured(1).toInt(),
                QRegularExpression(QStringLiteral("Height: (\\d+)")).match(root).captured(1).toInt()};
    }

    // Moves the pointer there through XTest.
    static void movePointer(const QProcessEnvironment &env, const QPoint &to, int waitMs = 30000)
    {
        runTool(env,
                QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())},
                waitMs);
    }

    // Comes to the spot and clicks there, as a user reaching for a shown
    // control does: one tool run, so that no pause comes between the move
    // and the press for the controls to hide in. The spot must differ from
    // where the pointer rests: the application may read a move away and back
    // as the last place alone, which is no movement.
    static void moveAndClick(const QProcessEnvironment &env, const QPoint &at, int waitMs = 30000)
    {
        runTool(env,
                QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"),
                 QString::number(at.x()),
                 QString::number(at.y()),
                 QStringLiteral("click"),
                 QStringLiteral("1")},
                waitMs);
    }

    // Once the desk display's window shows, presses and releases the left
    // button where the pointer rests, with no movement before: a user
    // clicking to dismiss it. The press goes where the X server sees the
    // window, whatever the application has read so far.
    static void clickInPlaceOnTheDisplay(const QProcessEnvironment &env, int waitMs = 30000)
    {
        const QStringList search{QStringLiteral("search"),
                                 QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--name"),
                                 QStringLiteral("^Velmarch Desk Display$")};
        const QDeadlineTimer mapped(waitMs);
        while (runTool(env, QStringLiteral("xdotool"), search, waitMs).trimmed().isEmpty()
               && !mapped.hasExpired())
            QTest::qWait(100);
        runTool(env,
                QStringLiteral("xdotool"),
                {QStringLiteral("click"), QStringLiteral("1")},
                waitMs);
    }

    void launch(const QProcessEnvironment &env, int waitMs)
    {
        m_app.setProcessEnvironment(env);
        m_app.setProcessChannelMode(QProcess::MergedChannels);
        m_app.start(QStringLiteral(VELMARCH_STAGE_DIR "/bin/velmarch-app"), {});
        ASSERT_TRUE(m_app.waitForStarted(waitMs));
    }

    QString m_display;
    QTemporaryDir m_home;
    QString m_configPath;
    // Where the bus listens; the daemon's own choice when empty.
    QString m_busListen;
    std::unique_ptr<PrivateBus> m_bus;
    QProcess m_app;
    QString m_output;
    qsizetype m_read = 0;
    int m_stopWaitMs = 30000;
};
