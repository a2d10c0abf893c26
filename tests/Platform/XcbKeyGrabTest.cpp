#include "Platform/Linux/XcbKeyGrab.h"
#include "Core/Triggers/HotKeyCombo.h"

#include <QList>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// A client of the test X server with its own connection.
struct Client
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;

    explicit Client(const QByteArray &display)
    {
        int screenNumber = 0;
        connection = xcb_connect(display.constData(), &screenNumber);
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&screens);
        root = screens.data->root;
    }
    ~Client() { xcb_disconnect(connection); }

    void key(std::uint8_t type, std::uint8_t xKeyCode)
    {
        xcb_test_fake_input(connection, type, xKeyCode, XCB_CURRENT_TIME, root, 0, 0, 0);
    }

    // Hands the next key press (within a few seconds) to the filter, as Qt's
    // event loop does for the application's own connection.
    bool deliverNextKeyPress(XcbKeyGrab &grab)
    {
        pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
        for (int round = 0; round < 50; ++round) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
                const bool press = (event->response_type & ~0x80) == XCB_KEY_PRESS;
                grab.nativeEventFilter("xcb_generic_event_t", event, nullptr);
                std::free(event);
                if (press)
                    return true;
            }
            if (poll(&fd, 1, 100) < 0)
                return false;
        }
        return false;
    }
};

} // namespace

TEST(XcbKeyGrab, grabsRefusesTakenCombosAndHearsPresses)
{
    const QByteArray display = qgetenv("VELMARCH_TEST_DISPLAY");
    if (display.isEmpty())
        GTEST_SKIP() << "needs the test X server";

    Client first(display);
    Client second(display);
    ASSERT_FALSE(xcb_connection_has_error(first.connection));
    ASSERT_FALSE(xcb_connection_has_error(second.connection));

    XcbKeyGrab ours(first.connection, first.root);
    ASSERT_TRUE(ours.isAvailable());
    int pressed = 0;
    ours.onPressed = [&](std::chrono::milliseconds) { ++pressed; };
    const HotKeyCombo standard;
    ASSERT_EQ(ours.grab(standard.keyCode, standard.modifiers), KeyGrab::Grab::Done);
    EXPECT_EQ(ours.character(40), "d") << "the key types d without modifiers";

    XcbKeyGrab theirs(second.connection, second.root);
    EXPECT_EQ(theirs.grab(standard.keyCode, standard.modifiers), KeyGrab::Grab::Taken);
    EXPECT_EQ(theirs.grab(standard.keyCode, HotKeyCombo::Control | HotKeyCombo::Shift),
              KeyGrab::Grab::Done)
        << "other modifiers are another combination";
    theirs.release();

    // Control, Alt and Super held, then D, typed through XTest.
    const auto typeCombo = [&] {
        const std::uint8_t keys[] = {37, 64, 133, 40};
        for (std::uint8_t key : keys)
            second.key(XCB_KEY_PRESS, key);
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
            second.key(XCB_KEY_RELEASE, *key);
        xcb_flush(second.connection);
    };
    const auto toggleCapsLock = [&] {
        second.key(XCB_KEY_PRESS, 66);
        second.key(XCB_KEY_RELEASE, 66);
    };
    typeCombo();
    ASSERT_TRUE(first.deliverNextKeyPress(ours));
    EXPECT_EQ(pressed, 1);

    // Caps Lock on does not hide the shortcut. A press in the very millisecond
    // of the last release is how the server repeats a held key, so the second
    // combination comes a little later, as any person's would.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    toggleCapsLock();
    typeCombo();
    toggleCapsLock();
    xcb_flush(second.connection);
    ASSERT_TRUE(first.deliverNextKeyPress(ours));
    EXPECT_EQ(pressed, 2);

    // Released, the combination is free for the other client.
    ours.release();
    EXPECT_EQ(theirs.grab(standard.keyCode, standard.modifiers), KeyGrab::Grab::Done);
}

TEST(XcbKeyGrab, withoutAConnectionNothingIsAvailable)
{
    XcbKeyGrab none(nullptr, 0);
    EXPECT_FALSE(none.isAvailable());
    EXPECT_EQ(none.grab(2, 0x1900), KeyGrab::Grab::Unavailable);
    EXPECT_EQ(none.character(40), std::nullopt);
    none.beep();
}

// The X server repeats a held key as presses alone (detectable auto-repeat)
// or, by default, as a release and a press with one time stamp. A press
// carries its time on the server's clock.
TEST(XcbKeyGrab, aHeldKeyIsOnePress)
{
    const QByteArray display = qgetenv("VELMARCH_TEST_DISPLAY");
    if (display.isEmpty())
        GTEST_SKIP() << "needs the test X server";
    Client client(display);
    ASSERT_FALSE(xcb_connection_has_error(client.connection));
    QList<std::int64_t> pressedAt;
    const HotKeyCombo standard;

    constexpr std::uint8_t P = XCB_KEY_PRESS, R = XCB_KEY_RELEASE;
    struct Event
    {
        std::uint8_t type;
        std::uint32_t time;
    };
    struct Case
    {
        const char *name;
        QList<Event> events;
        QList<std::int64_t> pressedAt; // on the server's clock, counted on past its wrap
    };
    const Case cases[] = {
        {"repeats as release and press at one moment",
         {{P, 100}, {R, 760}, {P, 760}, {R, 800}, {P, 800}, {R, 1500}},
         {100}},
        {"repeats as presses alone", {{P, 100}, {P, 760}, {P, 800}, {R, 1500}}, {100}},
        {"two quick taps are two presses", {{P, 100}, {R, 180}, {P, 260}, {R, 340}}, {100, 260}},
        {"a tap just after a held key is its own press",
         {{P, 100}, {R, 760}, {P, 760}, {R, 900}, {P, 1000}},
         {100, 1000}},
        {"the server's clock wraps between two presses",
         {{P, 0xffffff00}, {R, 0xffffff80}, {P, 0x100}, {R, 0x180}},
         {0xffffff00, 0x100000100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XcbKeyGrab grab(client.connection, client.root);
        grab.onPressed = [&](std::chrono::milliseconds at) { pressedAt.append(at.count()); };
        ASSERT_EQ(grab.grab(standard.keyCode, standard.modifiers), KeyGrab::Grab::Done);
        pressedAt.clear();
        for (const Event &e : c.events) {
            xcb_key_press_event_t key{};
            key.response_type = e.type;
            key.detail = 40; // D
            key.root = client.root;
            key.time = e.time;
            key.state = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
            grab.nativeEventFilter("xcb_generic_event_t", &key, nullptr);
        }
        EXPECT_EQ(pressedAt, c.pressedAt);
    }
}
