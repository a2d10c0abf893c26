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
        // No start by idle: the test server may have sat idle before the test.
        stage(R"({"welcomeSeen": true, "autoStart": false, "currentFace": "digitalClock"})",
              {"dbus-daemon", "python3"});
    }

    // Tests start it first thing, with the fake's options.
    void startPortal(const QStringList &options = {})
    {
        if (!staged())
            return;
        QProcessEnvironment env = environment();
        m_portal.setProcessEnvironment(env);
        // Debian's own python, where python3-dbus and python3-gi are.
        m_portal.start(QStringLiteral("/usr/bin/python3"),
                       QStringList{QStringLiteral(VELMARCH_TEST_DATA
                                                  "/../Support/Fakes/fake_shortcut_portal.py")}
                           + options);
        ASSERT_TRUE(m_portal.waitForStarted(WaitMs));
        if (!portalSays(QStringLiteral("ready")))
            GTEST_SKIP() << "the fake portal needs python3-dbus and python3-gi: "
                         << m_portal.readAllStandardError().toStdString();
    }

    // One of the fake's own methods, as the desktop would act.
    void portalDoes(const QString &method, const QStringList &arguments = {})
    {
        QProcess call;
        call.setProcessEnvironment(environment());
        call.start(QStringLiteral("dbus-send"),
                   QStringList{QStringLiteral("--session"),
                               QStringLiteral("--print-reply"),
                               QStringLiteral("--reply-timeout=60000"),
                               QStringLiteral("--type=method_call"),
                               QStringLiteral("--dest=org.freedesktop.portal.Desktop"),
                               QStringLiteral("/org/freedesktop/portal/desktop"),
                               QStringLiteral("org.velmarch.FakePortal.") + method}
                       + arguments);
        ASSERT_TRUE(call.waitForFinished(2 * WaitMs));
        ASSERT_EQ(call.exitCode(), 0) << call.readAllStandardError().toStdString();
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
    ASSERT_NO_FATAL_FAILURE(startPortal());
    if (!staged())
        return;
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));

    // The stored shortcut is proposed in the desktop's form and its words come back.
    ASSERT_TRUE(portalSays(QStringLiteral("bind CTRL+ALT+LOGO+d"))) << m_portalOutput.toStdString();
    ASSERT_TRUE(appSays(QStringLiteral("the desktop binds the shortcut to Ctrl+Alt+Super+D")))
        << m_output.toStdString();

    ASSERT_NO_FATAL_FAILURE(portalDoes(QStringLiteral("Press")));
    ASSERT_TRUE(appSays(QStringLiteral("display opened on"))) << m_output.toStdString();

    // Where no portal is offered, the user binds this command instead.
    ASSERT_NO_FATAL_FAILURE(runApp({QStringLiteral("--toggle-display")}));
    ASSERT_TRUE(appSays(QStringLiteral("display closed"))) << m_output.toStdString();
    ASSERT_NO_FATAL_FAILURE(runApp({QStringLiteral("--toggle-display")}));
    EXPECT_TRUE(appSays(QStringLiteral("display opened on"))) << m_output.toStdString();
}

// A broken portal's lists of shortcuts in another type are ignored, never read.
TEST_F(WaylandShortcut, shortcutsOfAnotherTypeAreIgnored)
{
    ASSERT_NO_FATAL_FAILURE(startPortal({QStringLiteral("--wrong-types")}));
    if (!staged())
        return;
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));

    // The list in the answer to ListShortcuts, then in the one to BindShortcuts.
    ASSERT_TRUE(portalSays(QStringLiteral("bind CTRL+ALT+LOGO+d"))) << m_portalOutput.toStdString();
    ASSERT_TRUE(appSays(QStringLiteral("the desktop portal sent shortcuts as a(ii)")))
        << m_output.toStdString();
    ASSERT_NO_FATAL_FAILURE(portalDoes(QStringLiteral("Change")));
    ASSERT_TRUE(appSays(QStringLiteral("the desktop portal sent ShortcutsChanged as oa(ii)")))
        << m_output.toStdString();

    ASSERT_NO_FATAL_FAILURE(portalDoes(QStringLiteral("Press")));
    EXPECT_TRUE(appSays(QStringLiteral("display opened on"))) << m_output.toStdString();
    EXPECT_EQ(m_app.state(), QProcess::Running);
}

// A flood of activations is one press: the display opens once, the
// application keeps answering, and a terminate signal ends it at once.
TEST_F(WaylandShortcut, aFloodOfActivationsTogglesOnceAndLeavesTheApplicationAnswering)
{
    ASSERT_NO_FATAL_FAILURE(startPortal());
    if (!staged())
        return;
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    ASSERT_TRUE(appSays(QStringLiteral("the desktop binds the shortcut to")))
        << m_output.toStdString();

    ASSERT_NO_FATAL_FAILURE(portalDoes(QStringLiteral("Flood"), {QStringLiteral("uint32:20000")}));
    // Sent after the whole flood, so answered only once the flood is read.
    ASSERT_NO_FATAL_FAILURE(runApp({QStringLiteral("--toggle-display")}));
    ASSERT_TRUE(appSays(QStringLiteral("display closed"))) << m_output.toStdString();
    EXPECT_EQ(m_output.count(QStringLiteral("display opened on")), 1) << m_output.toStdString();
    EXPECT_EQ(m_output.count(QStringLiteral("display closed")), 1) << m_output.toStdString();

    m_app.terminate();
    EXPECT_TRUE(m_app.waitForFinished(5000)) << "still running after a terminate signal";
}

// Presses a few hundred milliseconds apart each toggle, however late a busy
// machine hears them: by the desktop's time stamps where it gives them, else
// by their arrival on the bus.
TEST_F(WaylandShortcut, pressesAFewHundredMillisecondsApartEachToggle)
{
    ASSERT_NO_FATAL_FAILURE(startPortal());
    if (!staged())
        return;
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    ASSERT_TRUE(appSays(QStringLiteral("the desktop binds the shortcut to")))
        << m_output.toStdString();

    // Pressed 350 ms apart by their stamps, but all heard at once, as after a stall.
    ASSERT_NO_FATAL_FAILURE(portalDoes(QStringLiteral("PressAt"),
                                       {QStringLiteral("array:uint32:0,350,700,1050,1400")}));
    ASSERT_NO_FATAL_FAILURE(expectToggles(3, 2));

    // Without time stamps, each at least 600 ms after the last.
    ASSERT_NO_FATAL_FAILURE(portalDoes(QStringLiteral("PressEvery"),
                                       {QStringLiteral("uint32:3"), QStringLiteral("uint32:600")}));
    ASSERT_TRUE(portalSays(QStringLiteral("pressed every"))) << m_portalOutput.toStdString();
    ASSERT_NO_FATAL_FAILURE(expectToggles(4, 4));
    EXPECT_EQ(m_app.state(), QProcess::Running);
}
