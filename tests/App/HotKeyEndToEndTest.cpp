#include "Support/StagedApp.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 30000;

// The staged application on the test X server, where it grabs the hot key.
class HeldHotKey : public StagedApp
{
protected:
    void SetUp() override
    {
        stage(R"({"welcomeSeen": true, "currentFace": "digitalClock"})", {"dbus-daemon", "xdotool"});
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = stagedEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmarch.*.debug=true"));
        return env;
    }

    void xdotool(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral("xdotool"), arguments);
        ASSERT_TRUE(process.waitForFinished(WaitMs));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
};

} // namespace

TEST_F(HeldHotKey, holdingTheShortcutThroughAutoRepeatOpensTheDisplayOnce)
{
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    // Logged once the hot key is grabbed.
    ASSERT_TRUE(appSays(QStringLiteral("system tray"))) << m_output.toStdString();

    const QString combo = QStringLiteral("ctrl+alt+super+d");
    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("keydown"), combo}));
    // Well past the server's repeat delay: dozens of repeats.
    QTest::qWait(2000);
    // The modifiers first: the letter then repeats into the open display.
    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("keyup"), combo}));

    ASSERT_TRUE(appSays(QStringLiteral("display opened on"))) << m_output.toStdString();
    // A second tap, well after the first press, closes it: the grab still hears.
    QTest::qWait(500);
    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("key"), combo}));
    ASSERT_TRUE(appSays(QStringLiteral("display closed"))) << m_output.toStdString();
    QTest::qWait(500);
    m_output += QString::fromUtf8(m_app.readAll());
    EXPECT_EQ(m_output.count(QStringLiteral("display opened on")), 1) << m_output.toStdString();
    EXPECT_EQ(m_output.count(QStringLiteral("display closed")), 1) << m_output.toStdString();
}
