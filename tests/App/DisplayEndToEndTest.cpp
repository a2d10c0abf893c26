#include "Support/PrivateBus.h"
#include "Support/QtPrinters.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 30000;

// The staged application on a private X server and a private bus, idle from
// the start, with one idle minute lasting a second.
class DeskDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_display = qEnvironmentVariable("VELMARCH_TEST_DISPLAY");
        if (m_display.isEmpty())
            GTEST_SKIP() << "VELMARCH_TEST_DISPLAY is not set";
        for (const char *tool : {"dbus-daemon", "xdotool", "xwininfo"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        }
        ASSERT_TRUE(m_config.isValid());
        QFile file(QDir(m_config.path()).filePath(QStringLiteral("defaults.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            R"({"idleMinutes": 1, "welcomeSeen": true, "clockSeconds": true, "currentFace": "digitalClock"})");
        file.close();

        m_bus = std::make_unique<PrivateBus>();
        m_address = m_bus->address();
        ASSERT_FALSE(m_address.isEmpty());
    }

    void TearDown() override
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.terminate();
            if (!m_app.waitForFinished(WaitMs))
                m_app.kill();
            m_app.waitForFinished(WaitMs);
        }
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmarch.*.debug=true"));
        env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
        env.insert(QStringLiteral("VELMARCH_CONFIG_DIR"), m_config.path());
        env.insert(QStringLiteral("VELMARCH_IDLE_SECONDS_FOR_TESTS"), QStringLiteral("1"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        return env;
    }

    bool appSays(const QString &text)
    {
        const QDeadlineTimer deadline(WaitMs);
        while (!m_output.mid(m_read).contains(text)) {
            if (deadline.hasExpired() || !m_app.waitForReadyRead(int(deadline.remainingTime())))
                return false;
            m_output += QString::fromUtf8(m_app.readAll());
        }
        m_read = m_output.indexOf(text, m_read) + text.size();
        return true;
    }

    QString run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(program, arguments);
        process.waitForFinished(WaitMs);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    void send(const QString &dictionary)
    {
        run(QStringLiteral("dbus-send"),
            {QStringLiteral("--session"),
             QStringLiteral("--print-reply"),
             QStringLiteral("--type=method_call"),
             QStringLiteral("--dest=com.velmarch.Velmarch"),
             QStringLiteral("/com/velmarch/Velmarch"),
             QStringLiteral("com.velmarch.command"),
             dictionary});
    }

    QString m_display;
    QTemporaryDir m_config;
    std::unique_ptr<PrivateBus> m_bus;
    QString m_address;
    QProcess m_app;
    QString m_output;
    qsizetype m_read = 0;
};

} // namespace

TEST_F(DeskDisplay, opensByItselfTakesArrowsClosesOnAKeyAndSummarisesTheJobs)
{
    m_app.setProcessEnvironment(environment());
    m_app.setProcessChannelMode(QProcess::MergedChannels);
    m_app.start(QStringLiteral(VELMARCH_STAGE_DIR "/bin/velmarch-app"), {});
    ASSERT_TRUE(m_app.waitForStarted(WaitMs));

    ASSERT_TRUE(appSays(QStringLiteral("display opened on digitalClock, by idle")))
        << m_output.toStdString();

    // The window covers the whole screen, with or without a window manager.
    const QString root = run(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    const QRegularExpression widthRe(QStringLiteral("Width: (\\d+)"));
    const QRegularExpression heightRe(QStringLiteral("Height: (\\d+)"));
    const QString size = widthRe.match(root).captured(1) + QLatin1Char('x')
                         + heightRe.match(root).captured(1);
    QString tree;
    const QDeadlineTimer mapped(WaitMs);
    while (!mapped.hasExpired()) {
        tree = run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        if (tree.contains(QStringLiteral("\"Velmarch Desk Display\": (\"velmarch-app\"")))
            break;
    }
    const QRegularExpression windowRe(
        QStringLiteral("\"Velmarch Desk Display\": \\([^)]*\\)\\s+(\\d+x\\d+)\\+0\\+0"));
    const QRegularExpressionMatch window = windowRe.match(tree);
    ASSERT_TRUE(window.hasMatch()) << tree.toStdString();
    EXPECT_EQ(window.captured(1), size);

    send(QStringLiteral("dict:string:string:id,cmd:e2e,title,Build"));
    ASSERT_TRUE(appSays(QStringLiteral("update \"cmd:e2e\" running"))) << m_output.toStdString();

    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Right")});
    EXPECT_TRUE(appSays(QStringLiteral("display face analogClock"))) << m_output.toStdString();

    send(QStringLiteral("dict:string:string:id,cmd:e2e,title,Build,state,done"));
    ASSERT_TRUE(appSays(QStringLiteral("update \"cmd:e2e\" done"))) << m_output.toStdString();

    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("q")});
    EXPECT_TRUE(appSays(QStringLiteral("display closed"))) << m_output.toStdString();
    EXPECT_TRUE(appSays(QStringLiteral("away summary: \"cmd:e2e\" done")))
        << m_output.toStdString();
}
