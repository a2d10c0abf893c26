/*
 * Checks which DPMS states count as asleep, first as a table and then on a real test X server
 * whose display is forced off and on. The live part needs VELMARCH_TEST_DISPLAY and the DPMS
 * extension, and skips without them.
 */
#include "Platform/Linux/XcbScreenPower.h"

#include <xcb/dpms.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(ScreenPower, dpmsLevelsThatCountAsAsleep)
{
    using Dpms = XcbScreenPower::Dpms;
    struct Case
    {
        const char *name;
        std::optional<Dpms> dpms;
        bool asleep;
    };
    // The level counts only while DPMS is enabled: a disabled one at level off is awake, and so is
    // the unknown level 7.
    const Case cases[] = {
        {"no extension", std::nullopt, false},
        {"disabled, level off", Dpms{false, XCB_DPMS_DPMS_MODE_OFF}, false},
        {"on", Dpms{true, XCB_DPMS_DPMS_MODE_ON}, false},
        {"standby", Dpms{true, XCB_DPMS_DPMS_MODE_STANDBY}, true},
        {"suspend", Dpms{true, XCB_DPMS_DPMS_MODE_SUSPEND}, true},
        {"off", Dpms{true, XCB_DPMS_DPMS_MODE_OFF}, true},
        {"unknown level", Dpms{true, 7}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XcbScreenPower::asleep(c.dpms), c.asleep);
    }
}

TEST(ScreenPower, xServerTellsWhenTheDisplayIsForcedOff)
{
    const QByteArray display = qgetenv("VELMARCH_TEST_DISPLAY");
    if (display.isEmpty())
        GTEST_SKIP() << "needs the test X server";
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    // xcb_connect() returns a connection object even when it fails, so the error has to be asked
    // for.
    ASSERT_FALSE(xcb_connection_has_error(connection));
    // This reply belongs to the connection's cache and must not be freed.
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_dpms_id);
    if (!extension || !extension->present) {
        xcb_disconnect(connection);
        GTEST_SKIP() << "the test X server has no DPMS";
    }

    XcbScreenPower power(connection);
    // What `xset dpms force off` sends, without needing xset.
    free(xcb_request_check(connection, xcb_dpms_enable_checked(connection)));
    free(xcb_request_check(connection,
                           xcb_dpms_force_level_checked(connection, XCB_DPMS_DPMS_MODE_OFF)));
    EXPECT_TRUE(power.isAsleep(QStringLiteral("screen")));

    free(xcb_request_check(connection,
                           xcb_dpms_force_level_checked(connection, XCB_DPMS_DPMS_MODE_ON)));
    EXPECT_FALSE(power.isAsleep(QStringLiteral("screen")));

    free(xcb_request_check(connection, xcb_dpms_disable_checked(connection)));
    EXPECT_FALSE(power.isAsleep(QStringLiteral("screen")));
    xcb_disconnect(connection);

    // Without a connection there is nothing to ask, and the answer is awake.
    XcbScreenPower none(nullptr);
    EXPECT_FALSE(none.isAsleep(QStringLiteral("screen")));
}
