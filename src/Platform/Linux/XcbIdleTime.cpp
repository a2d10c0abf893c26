/*
 * Asks the X server how long ago the user last gave input. The constructor checks once for the
 * screen-saver extension, and each later query depends on that result.
 */
#include "Platform/Linux/XcbIdleTime.h"

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>

XcbIdleTime::XcbIdleTime(xcb_connection_t *connection, std::uint32_t root)
    : m_connection(connection)
    , m_root(root)
{
    if (!m_connection || xcb_connection_has_error(m_connection))
        return;
    // The extension data belongs to xcb and must not be freed, unlike the reply below.
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_connection,
                                                                          &xcb_screensaver_id);
    m_available = extension && extension->present;
}

// Waits for a round trip to the server. No value means the time is unknown, which callers must not
// take for zero idle time.
std::optional<std::chrono::milliseconds> XcbIdleTime::sinceLastInput()
{
    if (!m_available)
        return std::nullopt;
    const xcb_screensaver_query_info_cookie_t cookie = xcb_screensaver_query_info(m_connection,
                                                                                  m_root);
    xcb_screensaver_query_info_reply_t *reply = xcb_screensaver_query_info_reply(m_connection,
                                                                                 cookie,
                                                                                 nullptr);
    if (!reply)
        return std::nullopt;
    const std::chrono::milliseconds idle(reply->ms_since_user_input);
    std::free(reply);
    return idle;
}
