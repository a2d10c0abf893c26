#include "Support/StagedApp.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace {

constexpr int WaitMs = 30000;

// The staged application on the test X server, where it grabs the hot key.
class HeldHotKey : public StagedApp
{
protected:
    void SetUp() override
    {
        // No start by idle: the test server may have sat idle before the test.
        stage(R"({"welcomeSeen": true, "autoStart": false, "currentFace": "digitalClock"})",
              {"dbus-daemon", "xdotool"});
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

// Taps a few hundred milliseconds apart each toggle, however late a busy
// machine gets to them: they are judged by the X server's time of each.
TEST_F(HeldHotKey, tapsAFewHundredMillisecondsApartEachToggle)
{
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    ASSERT_TRUE(appSays(QStringLiteral("system tray"))) << m_output.toStdString();

    int screenNumber = 0;
    xcb_connection_t *x = xcb_connect(m_display.toLocal8Bit().constData(), &screenNumber);
    ASSERT_FALSE(xcb_connection_has_error(x));
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    // XTest's delay makes the server itself wait before the event, so the
    // events' server times keep the spacing however slowly anything runs.
    const auto fake = [&](std::uint8_t type, std::uint8_t key, std::uint32_t delayMs) {
        xcb_test_fake_input(x, type, key, delayMs, root, 0, 0, 0);
    };
    // Control, Alt and Super held; D tapped five times, each press 350 ms
    // after the last and held 60 ms.
    const std::uint8_t modifiers[] = {37, 64, 133};
    for (const std::uint8_t key : modifiers)
        fake(XCB_KEY_PRESS, key, 0);
    for (int tap = 0; tap < 5; ++tap) {
        fake(XCB_KEY_PRESS, 40, tap == 0 ? 0 : 290);
        fake(XCB_KEY_RELEASE, 40, 60);
    }
    for (auto key = std::rbegin(modifiers); key != std::rend(modifiers); ++key)
        fake(XCB_KEY_RELEASE, *key, 0);
    // A round trip: once it returns, the server has sent every event.
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    xcb_disconnect(x);

    ASSERT_NO_FATAL_FAILURE(expectToggles(3, 2));
}
