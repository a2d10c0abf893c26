#include "Support/StagedApp.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 30000;

// The staged application as a Wayland session runs it, with a desktop
// portal that keeps global shortcuts on the private bus.
class WaylandShortcut : public StagedApp
{
protected:
    void SetUp() override
    {
        stage(R"({"welcomeSeen": true, "currentFace": "digitalClock"})", {"dbus-daemon", "python3"});
        if (!staged())
            return;
        QProcessEnvironment env = environment();
        m_portal.setProcessEnvironment(env);
        // Debian's own python, where python3-dbus and python3-gi are.
        m_portal.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(VELMARCH_TEST_DATA
                                       "/../Support/Fakes/fake_shortcut_portal.py")});
        ASSERT_TRUE(m_portal.waitForStarted(WaitMs));
        if (!portalSays(QStringLiteral("ready")))
            GTEST_SKIP() << "the fake portal needs python3-dbus and python3-gi: "
                         << m_portal.readAllStandardError().toStdString();
    }

    void TearDown() override
    {
        StagedApp::TearDown();
        m_portal.terminate();
        m_portal.waitForFinished(WaitMs);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = stagedEnvironment();
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmarch.*.debug=true"));
        return env;
    }

    bool portalSays(const QString &text)
    {
        const QDeadlineTimer deadline(WaitMs);
        while (!m_portalOutput.contains(text)) {
            if (deadline.hasExpired() || !m_portal.waitForReadyRead(int(deadline.remainingTime())))
                return false;
            m_portalOutput += QString::fromUtf8(m_portal.readAllStandardOutput());
        }
        return true;
    }

    // What a desktop's own shortcut runs, or a person types.
    void runApp(const QStringList &arguments)
    {
        QProcess second;
        second.setProcessEnvironment(environment());
        second.start(QStringLiteral(VELMARCH_STAGE_DIR "/bin/velmarch-app"), arguments);
        ASSERT_TRUE(second.waitForFinished(WaitMs));
        EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    }

    QProcess m_portal;
    QString m_portalOutput;
};

} // namespace

TEST_F(WaylandShortcut, theDesktopKeepsTheShortcutAndTheCommandShowsAndHidesTheDisplay)
{
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));

    // The stored shortcut is proposed in the desktop's form and its words come back.
    ASSERT_TRUE(portalSays(QStringLiteral("bind CTRL+ALT+LOGO+d"))) << m_portalOutput.toStdString();
    ASSERT_TRUE(appSays(QStringLiteral("the desktop binds the shortcut to Ctrl+Alt+Super+D")))
        << m_output.toStdString();

    QProcess press;
    press.setProcessEnvironment(environment());
    press.start(QStringLiteral("dbus-send"),
                {QStringLiteral("--session"),
                 QStringLiteral("--type=method_call"),
                 QStringLiteral("--dest=org.freedesktop.portal.Desktop"),
                 QStringLiteral("/org/freedesktop/portal/desktop"),
                 QStringLiteral("org.velmarch.FakePortal.Press")});
    ASSERT_TRUE(press.waitForFinished(WaitMs));
    ASSERT_TRUE(appSays(QStringLiteral("display opened on"))) << m_output.toStdString();

    // Where no portal is offered, the user binds this command instead.
    ASSERT_NO_FATAL_FAILURE(runApp({QStringLiteral("--toggle-display")}));
    ASSERT_TRUE(appSays(QStringLiteral("display closed"))) << m_output.toStdString();
    ASSERT_NO_FATAL_FAILURE(runApp({QStringLiteral("--toggle-display")}));
    EXPECT_TRUE(appSays(QStringLiteral("display opened on"))) << m_output.toStdString();
}
