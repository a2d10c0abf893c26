/*
 * Runs the staged application as a separate process on an X display and watches its breaks from
 * outside, through its log output, X tools, its saved settings file and a direct X connection. The
 * cases cover a break skipped by key, breaks held by another program, and a sound server that
 * gives no answer. Whatever should influence the application, such as a window in front, a mocked
 * bus service or an environment variable, is set up before launch. Log lines are consumed in
 * order, so each test asks for them in the sequence in which they appear.
 */
#include "Support/DBusMock.h"
#include "Support/SilentSocket.h"
#include "Support/StagedApp.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace {

// Has to cover start-up plus the eight seconds before a break falls due.
constexpr int WaitMs = 40000;

// The staged application with breaks on and a test-only plan: an eye break
// falls due after eight seconds of screen time and lasts eight seconds.
class BreakEndToEnd : public StagedApp
{
protected:
    void SetUp() override
    {
        m_stopWaitMs = WaitMs;
        stage(R"({"idleMinutes": 60, "welcomeSeen": true, "breaksOn": true})");
    }

    // The connection and the window exist only in tests that opened them. A connection without a
    // window is possible too, so the two are checked separately.
    void TearDown() override
    {
        StagedApp::TearDown();
        if (m_window) {
            // Leave no active window behind for the next test on this display.
            xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
            // The property sits on the root window and would outlive this connection, unlike the
            // test's own window.
            xcb_delete_property(m_x, screen->root, atom("_NET_ACTIVE_WINDOW"));
            xcb_destroy_window(m_x, m_window);
            xcb_flush(m_x);
        }
        if (m_x)
            xcb_disconnect(m_x);
    }

    // Read at the moment of launch, so m_wayland must be set before that. The X tools run with the
    // same environment.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = stagedEnvironment();
        env.insert(QStringLiteral("VELMARCH_BREAK_SECONDS_FOR_TESTS"), QStringLiteral("8"));
        if (m_wayland)
            env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        return env;
    }

    void launch() { StagedApp::launch(environment(), WaitMs); }

    QString run(const QString &program, const QStringList &arguments)
    {
        return runTool(environment(), program, arguments, WaitMs);
    }

    // Waits for the text while the pointer keeps moving: a user at the
    // keyboard, not one who left (who would get no warning).
    bool appSays(const QString &text, int waitMs = WaitMs)
    {
        // One deadline covers the whole wait. It is checked only after a failed search, so text
        // that came with the last read still counts.
        const QDeadlineTimer deadline(waitMs);
        while (!m_output.mid(m_read).contains(text)) {
            if (deadline.hasExpired())
                return false;
            run(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove_relative"),
                 QStringLiteral("--"),
                 QStringLiteral("1"),
                 QStringLiteral("0")});
            // Waits at most a second per round, so the pointer moves about once a second even when
            // the application logs nothing.
            m_app.waitForReadyRead(int(std::min<qint64>(1000, deadline.remainingTime())));
            m_output += QString::fromUtf8(m_app.readAll());
        }
        // Moves the read mark just past the match: "break pill shown" found at 200 leaves it at
        // 216. Anything before the match is skipped for good, while a failed wait leaves the mark
        // where it was.
        m_read = m_output.indexOf(text, m_read) + text.size();
        return true;
    }

    // The window of that name in the tree, as "WxH+X+Y".
    QString geometryOf(const QString &name)
    {
        // The closing quote directly after the name keeps "Velmarch break" from matching the
        // window "Velmarch break pill". Offsets may be negative, as in "+-5".
        const QRegularExpression re(
            QLatin1Char('"') + QRegularExpression::escape(name)
            + QStringLiteral("\": \\([^)]*\\)\\s+(\\d+x\\d+\\+-?\\d+\\+-?\\d+)"));
        // The window may enter the tree a little after its log line, so the tree is read again for
        // up to five seconds. An empty string means it was not found.
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            const QString tree = run(QStringLiteral("xwininfo"),
                                     {QStringLiteral("-root"), QStringLiteral("-tree")});
            const QRegularExpressionMatch match = re.match(tree);
            if (match.hasMatch())
                return match.captured(1);
        }
        return {};
    }

    // Gives the size in the form geometryOf uses, such as "1280x1024", so that adding "+0+0"
    // describes a window covering the whole root.
    QString rootSize()
    {
        const QString root = run(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
        return QRegularExpression(QStringLiteral("Width: (\\d+)")).match(root).captured(1)
               + QLatin1Char('x')
               + QRegularExpression(QStringLiteral("Height: (\\d+)")).match(root).captured(1);
    }

    // The statistics are a JSON document of their own, stored as base64 text inside the settings
    // file. A missing file or key ends in an empty object, which the caller sees as no days.
    QJsonObject savedStats() const
    {
        QFile file(QDir(m_configPath).filePath(QStringLiteral("defaults.json")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
        const QByteArray data = QByteArray::fromBase64(
            all.value(u"breakStats").toObject().value(u"$data").toString().toLatin1());
        return QJsonDocument::fromJson(data).object();
    }

    // Needs an open m_x and waits for the server's reply. The 0 asks the server to create the atom
    // if it does not exist yet; the reply belongs to the caller and is freed here.
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply
            = xcb_intern_atom_reply(m_x,
                                    xcb_intern_atom(m_x, 0, uint16_t(std::strlen(name)), name),
                                    nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    // Another program's presentation window, full screen and in front.
    void showFullScreenPresentation()
    {
        // Kept in a member because the server destroys a client's windows when its connection
        // closes; the window has to last until TearDown.
        m_x = xcb_connect(m_display.toLatin1().constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(m_x));
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
        m_window = xcb_generate_id(m_x);
        xcb_create_window(m_x,
                          XCB_COPY_FROM_PARENT,
                          m_window,
                          screen->root,
                          0,
                          0,
                          screen->width_in_pixels,
                          screen->height_in_pixels,
                          0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual,
                          0,
                          nullptr);
        // WM_CLASS is two null-terminated strings, instance and class. sizeof counts both
        // terminators: 6 + 6 = 12 bytes.
        const char wmClass[] = "pdfpc\0pdfpc";
        xcb_change_property(m_x,
                            XCB_PROP_MODE_REPLACE,
                            m_window,
                            XCB_ATOM_WM_CLASS,
                            XCB_ATOM_STRING,
                            8,
                            sizeof wmClass,
                            wmClass);
        // Process 1 exists and is not the application, so the window belongs to someone else.
        const uint32_t pid = 1;
        xcb_change_property(m_x,
                            XCB_PROP_MODE_REPLACE,
                            m_window,
                            atom("_NET_WM_PID"),
                            XCB_ATOM_CARDINAL,
                            32,
                            1,
                            &pid);
        xcb_map_window(m_x, m_window);
        // The test itself names the active window on the root, a job normally done by a window
        // manager.
        xcb_change_property(m_x,
                            XCB_PROP_MODE_REPLACE,
                            screen->root,
                            atom("_NET_ACTIVE_WINDOW"),
                            XCB_ATOM_WINDOW,
                            32,
                            1,
                            &m_window);
        // Sends the last request, which may still be buffered, before the application is launched.
        xcb_flush(m_x);
    }

    xcb_connection_t *m_x = nullptr;
    xcb_window_t m_window = 0;
    // Makes environment() announce a Wayland session; the display underneath is still X.
    bool m_wayland = false;
};

} // namespace

TEST_F(BreakEndToEnd, pillThenCurtainOverTheScreenThenEscapeSkips)
{
    launch();
    ASSERT_TRUE(appSays(QStringLiteral("break phase: counting"))) << m_output.toStdString();
    ASSERT_TRUE(appSays(QStringLiteral("break pill shown"))) << m_output.toStdString();
    const QString pill = geometryOf(QStringLiteral("Velmarch break pill"));
    EXPECT_FALSE(pill.isEmpty()) << m_output.toStdString();
    // The text ends with the vertical offset, so "300x60+490+0" would pass and "300x60+490+20"
    // would not.
    EXPECT_TRUE(pill.endsWith(QStringLiteral("+0"))) << pill.toStdString(); // hangs from the top

    ASSERT_TRUE(appSays(QStringLiteral("break curtain shown on 1 screens")))
        << m_output.toStdString();
    EXPECT_EQ(geometryOf(QStringLiteral("Velmarch break")), rootSize() + QStringLiteral("+0+0"));

    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    // Five seconds is less than the eight the break lasts. The counts below confirm that the key
    // ended it: one skipped, none taken.
    ASSERT_TRUE(appSays(QStringLiteral("break curtain closed"), 5000)) << m_output.toStdString();

    // Quitting saves the statistics; the skip is the day's.
    m_app.terminate();
    // The file is read only after the process has ended, when the statistics have been written.
    ASSERT_TRUE(m_app.waitForFinished(WaitMs));
    const QJsonArray days = savedStats().value(u"days").toArray();
    ASSERT_EQ(days.size(), 1) << m_output.toStdString();
    EXPECT_EQ(days.at(0).toObject().value(u"skipped").toInt(), 1);
    EXPECT_EQ(days.at(0).toObject().value(u"taken").toInt(), 0);
}

TEST_F(BreakEndToEnd, aFullScreenPresentationInFrontHoldsTheBreak)
{
    // In place before launch, so the application finds the window in front from its first look.
    showFullScreenPresentation();
    launch();
    ASSERT_TRUE(appSays(QStringLiteral("break phase: held fullscreen"))) << m_output.toStdString();
    // Held through several more ticks: no pill.
    EXPECT_FALSE(appSays(QStringLiteral("break pill shown"), 12000)) << m_output.toStdString();
}

TEST_F(BreakEndToEnd, underWaylandAnotherProgramHoldingIdleHoldsTheBreak)
{
    // A browser in a Wayland window plays a video: X sees no window in front,
    // but the desktop lists the browser's hold.
    DBusMock kde("org.freedesktop.PowerManagement",
                 {"org.freedesktop.PowerManagement",
                  "/org/freedesktop/PowerManagement/Inhibit",
                  "org.freedesktop.PowerManagement.Inhibit"},
                 m_bus->address());
    if (!kde.ready())
        GTEST_SKIP() << "needs python3-dbusmock";
    // Answers with one pair of texts, the program and its reason. It is added before launch so
    // that the first question already gets this answer.
    ASSERT_TRUE(kde.addMethod("/org/freedesktop/PowerManagement/Inhibit",
                              "",
                              "ListInhibitions",
                              "",
                              "a(ss)",
                              "ret = [('firefox', 'Playing video')]"));
    m_wayland = true;
    launch();
    ASSERT_TRUE(appSays(QStringLiteral("break phase: held fullscreen"))) << m_output.toStdString();
    // Twelve seconds outlast the eight after which a break falls due, so one that was not held
    // would have shown its pill. The moving pointer rules out an absent user as the reason for its
    // absence.
    EXPECT_FALSE(appSays(QStringLiteral("break pill shown"), 12000)) << m_output.toStdString();
}

// A sound server that takes the connection and never answers: the end sound
// is set up off the main thread and after the break, so the curtain goes on
// time and the keyboard is free at once.
TEST_F(BreakEndToEnd, aHungSoundServerHoldsNeitherTheCurtainNorTheKeyboard)
{
    // Lives to the end of the test body, so the socket is still there when the application quits.
    const SilentSocket server;
    ASSERT_FALSE(server.path().isEmpty());
    // Sounds are silent at night, whatever the hour the test runs at.
    QFile defaults(QDir(m_configPath).filePath(QStringLiteral("defaults.json")));
    // Replaces the settings staged in SetUp, which is possible because the application has not
    // been launched yet.
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly | QIODevice::Truncate));
    defaults.write(
        R"({"idleMinutes": 60, "welcomeSeen": true, "breaksOn": true, "nightMode": "off"})");
    defaults.close();
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + server.path());
    // Calls the base directly, since the fixture's own launch() would build an environment without
    // PULSE_SERVER.
    StagedApp::launch(env, WaitMs);
    ASSERT_TRUE(appSays(QStringLiteral("break curtain shown on 1 screens")))
        << m_output.toStdString();
    QElapsedTimer shown;
    shown.start();
    // Waits well beyond the twelve-second limit below, so a late curtain is still measured and
    // fails on its time.
    ASSERT_TRUE(appSays(QStringLiteral("break curtain closed"), 30000)) << m_output.toStdString();
    // Eight seconds of rest; a sound server's time-out would add five or more.
    EXPECT_LT(shown.elapsed(), 12000);

    m_x = xcb_connect(m_display.toLatin1().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(m_x));
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
    // Another client may take the keyboard once the application's ungrab
    // has reached the server.
    bool released = false;
    // A grab is refused while another client holds the keyboard, so it is tried every 50 ms for up
    // to two seconds. A missing reply counts as a refusal.
    for (const QDeadlineTimer deadline(2000); !released && !deadline.hasExpired();) {
        xcb_grab_keyboard_reply_t *grab
            = xcb_grab_keyboard_reply(m_x,
                                      xcb_grab_keyboard(m_x,
                                                        0,
                                                        screen->root,
                                                        XCB_CURRENT_TIME,
                                                        XCB_GRAB_MODE_ASYNC,
                                                        XCB_GRAB_MODE_ASYNC),
                                      nullptr);
        released = grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(grab);
        if (!released)
            QThread::msleep(50);
    }
    EXPECT_TRUE(released) << "the keyboard is still grabbed";
    // Gives the keyboard back before the application is asked to quit.
    xcb_ungrab_keyboard(m_x, XCB_CURRENT_TIME);
    xcb_flush(m_x);

    // Nor does it hold quitting: the sound server's time-out is thirty seconds.
    m_app.terminate();
    // Half the sound server's time-out, so an application waiting it out would still be running.
    EXPECT_TRUE(m_app.waitForFinished(15000)) << "quitting waited for the sound server";
}
