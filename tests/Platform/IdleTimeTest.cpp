/*
 * Checks how the time since the last input is read from Mutter, from the KDE screen saver service
 * and from the X server, and which of them a session uses. The D-Bus tests script mock services on
 * the session bus and compare sinceLastInput() with the scripted number. The reading objects are
 * built before the mocks, so they have to follow services that appear later. The conversion to
 * seconds and the choice of source are checked without a bus or a display, while tests that lack
 * their mock or X server skip instead of failing.
 */
#include "Platform/Linux/KdeIdleTime.h"
#include "Platform/Linux/MutterIdleTime.h"
#include "Platform/Linux/XcbIdleTime.h"
#include "Support/Fakes/FakeIdleTime.h"

#include "Support/DBusMock.h"

#include <QDBusConnection>
#include <QDBusInterface>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

TEST(IdleTime, mutterMonitorIsReadWhenItRuns)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    MutterIdleTime mutter(bus);
    // Asked before the service exists, so the same object has to notice it later: availability
    // cannot be settled once in the constructor.
    EXPECT_FALSE(mutter.isAvailable());
    EXPECT_EQ(mutter.sinceLastInput(), std::nullopt);

    DBusMock monitor("org.gnome.Mutter.IdleMonitor",
                     {"org.gnome.Mutter.IdleMonitor",
                      "/org/gnome/Mutter/IdleMonitor/Core",
                      "org.gnome.Mutter.IdleMonitor"});
    if (!monitor.ready())
        GTEST_SKIP() << "needs a private session bus and python3-dbusmock";
    QDBusInterface mock("org.gnome.Mutter.IdleMonitor",
                        "/org/gnome/Mutter/IdleMonitor/Core",
                        "org.freedesktop.DBus.Mock",
                        bus);
    // The arguments are interface, method, input types, output types and Python code; an empty
    // interface means the one the mock was started with. "t" is an unsigned 64-bit number, and the
    // value is in milliseconds.
    mock.call("AddMethod", "", "GetIdletime", "", "t", "ret = 61500");
    EXPECT_TRUE(mutter.isAvailable());
    EXPECT_EQ(mutter.sinceLastInput(), std::chrono::milliseconds(61500));
}

TEST(IdleTime, xServerTellsTheIdleTime)
{
    const QByteArray display = qgetenv("VELMARCH_TEST_DISPLAY");
    if (display.isEmpty())
        GTEST_SKIP() << "needs the test X server";
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(display.constData(), &screenNumber);
    // xcb_connect() does not return null on failure but a connection in an error state, so this
    // has to be checked before the setup is read.
    ASSERT_FALSE(xcb_connection_has_error(connection));
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The server's screens come as an iterator, not an array, so the default screen is reached by
    // stepping. For screen 0 the loop does not run and the first root is used.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);

    XcbIdleTime idle(connection, screens.data->root);
    ASSERT_TRUE(idle.isAvailable());
    const auto first = idle.sinceLastInput();
    ASSERT_TRUE(first.has_value());
    // How long ago the last input was depends on the machine, so only the lower bound can be
    // checked.
    EXPECT_GE(first->count(), 0);
    xcb_disconnect(connection);

    // A null connection must still give a usable object, and its answer is unknown rather than
    // zero.
    XcbIdleTime none(nullptr, 0);
    EXPECT_FALSE(none.isAvailable());
    EXPECT_EQ(none.sinceLastInput(), std::nullopt);
}

// Every rule reads the same answer; an unknown idle time means the user is here.
TEST(IdleTime, secondsWithUnknownMeaningPresent)
{
    FakeIdleTime known;
    known.idle = std::chrono::milliseconds(61500);
    FakeIdleTime unknown;
    unknown.idle = std::nullopt;
    // 61500 ms become 61.5 s: the half second is kept, not rounded away.
    EXPECT_DOUBLE_EQ(idleSeconds(&known), 61.5);
    EXPECT_DOUBLE_EQ(idleSeconds(&unknown), 0.0);
    // A null source counts like an unknown time, so a caller without a source needs no check of
    // its own.
    EXPECT_DOUBLE_EQ(idleSeconds(nullptr), 0.0);
}

TEST(IdleTime, plasmaLockerIsReadOnlyBesideItsOwnName)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    KdeIdleTime kde(bus);
    EXPECT_FALSE(kde.isAvailable());

    // Another desktop's screensaver service alone does not count.
    DBusMock saver("org.freedesktop.ScreenSaver",
                   {"org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver"});
    if (!saver.ready())
        GTEST_SKIP() << "needs a private session bus and python3-dbusmock";
    QDBusInterface mock("org.freedesktop.ScreenSaver",
                        "/ScreenSaver",
                        "org.freedesktop.DBus.Mock",
                        bus);
    mock.call("AddMethod", "", "GetSessionIdleTime", "", "u", "ret = 4200");
    // The idle time could already be read here, but org.kde.screensaver has no owner yet, so the
    // source stays unavailable.
    EXPECT_FALSE(kde.isAvailable());

    DBusMock plasma("org.kde.screensaver",
                    {"org.kde.screensaver", "/ScreenSaver", "org.kde.screensaver"});
    // This is an assertion and not a skip, because the first mock has already shown that the bus
    // and dbusmock work.
    ASSERT_TRUE(plasma.ready());
    EXPECT_TRUE(kde.isAvailable());
    // No idle method was added to the second mock, so 4200 comes from org.freedesktop.ScreenSaver.
    // The KDE name only decides whether that answer is used.
    EXPECT_EQ(kde.sinceLastInput(), std::chrono::milliseconds(4200));
}

// A monitor answering in another type than its own gives no idle time, never
// a number read from the wrong width or from text.
TEST(IdleTime, anAnswerOfAnotherTypeIsNoIdleTime)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    MutterIdleTime mutter(bus);
    KdeIdleTime kde(bus);
    struct Monitor
    {
        const char *name;
        QString service;
        QString path;
        QString method;
        const char *type;
        // The integer type of the other size: "u" has 32 bits and "t" has 64, so each monitor is
        // offered its neighbour's type.
        const char *otherWidth;
        IdleTime &idle;
    };
    const Monitor monitors[] = {
        {"Mutter",
         "org.gnome.Mutter.IdleMonitor",
         "/org/gnome/Mutter/IdleMonitor/Core",
         "GetIdletime",
         "t",
         "u",
         mutter},
        {"the screen saver",
         "org.freedesktop.ScreenSaver",
         "/ScreenSaver",
         "GetSessionIdleTime",
         "u",
         "t",
         kde},
    };
    for (const Monitor &m : monitors) {
        SCOPED_TRACE(m.name);
        // In the second round only the ScreenSaver name is mocked, so sinceLastInput() has to
        // answer from it without the KDE name that isAvailable() asks for.
        DBusMock monitor(m.service, {m.service, m.path, m.service});
        if (!monitor.ready())
            GTEST_SKIP() << "needs a private session bus and python3-dbusmock";
        QDBusInterface mock(m.service, m.path, "org.freedesktop.DBus.Mock", bus);
        struct Case
        {
            const char *name;
            const char *type;
            const char *code;
            std::optional<std::chrono::milliseconds> idle;
        };
        const Case cases[] = {
            {"its own type", m.type, "ret = 61500", std::chrono::milliseconds(61500)},
            {"another width", m.otherWidth, "ret = 61500", std::nullopt},
            {"text", "s", "ret = '61500'", std::nullopt},
            {"a list of pairs", "a(ii)", "ret = [(61500, 1)]", std::nullopt},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            // The method is added anew under the same name for each case. The newest definition
            // has to answer, or the first case's 61500 would come back in the later ones.
            mock.call("AddMethod", "", m.method, "", c.type, c.code);
            EXPECT_EQ(m.idle.sinceLastInput(), c.idle);
        }
    }
}

// Under Wayland the X server sees only X clients' input: the compositor's
// own count wins wherever it is offered.
TEST(IdleTime, sourceFollowsTheSession)
{
    struct Case
    {
        IdleSources offered;
        IdleSource chosen;
    };
    // Without Wayland the X server wins even when everything is offered, and Mutter steps in only
    // when it is missing. With Wayland the compositor's source comes first and the X server is the
    // last resort. Sources left out of a row count as not offered.
    const Case cases[] = {
        {{.wayland = false, .xServer = true, .mutter = true, .kde = true}, IdleSource::XServer},
        {{.wayland = false, .xServer = false, .mutter = true}, IdleSource::Mutter},
        {{.wayland = true, .xServer = true, .mutter = true}, IdleSource::Mutter},
        {{.wayland = true, .xServer = true, .kde = true}, IdleSource::Kde},
        {{.wayland = true, .xServer = true}, IdleSource::XServer},
        {{.wayland = true}, IdleSource::None},
        {{}, IdleSource::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chooseIdleSource(c.offered), c.chosen)
            << idleSourceName(c.chosen) << " expected, wayland " << c.offered.wayland;
}
