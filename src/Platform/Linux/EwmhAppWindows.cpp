#include "Platform/Linux/EwmhAppWindows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// A pager or taskbar asking: the window manager trusts it with the focus.
constexpr std::uint32_t SourcePager = 2;
// More clients than any desktop has; the list is read in one request.
constexpr std::uint32_t MaxClients = 4096;

} // namespace

EwmhAppWindows::EwmhAppWindows(xcb_connection_t *connection, std::uint32_t root)
    : m_connection(connection)
    , m_root(root)
{}

std::uint32_t EwmhAppWindows::atom(const char *name) const
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(m_connection,
                                                           xcb_intern_atom(m_connection,
                                                                           0,
                                                                           std::uint16_t(
                                                                               std::strlen(name)),
                                                                           name),
                                                           nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const std::uint32_t value = reply->atom;
    std::free(reply);
    return value;
}

QList<AppWindows::Window> EwmhAppWindows::windows()
{
    QList<Window> result;
    if (!m_connection)
        return result;
    xcb_get_property_reply_t *list
        = xcb_get_property_reply(m_connection,
                                 xcb_get_property(m_connection,
                                                  0,
                                                  m_root,
                                                  atom("_NET_CLIENT_LIST"),
                                                  XCB_ATOM_WINDOW,
                                                  0,
                                                  MaxClients),
                                 nullptr);
    if (!list)
        return result;
    const int count = xcb_get_property_value_length(list) / 4;
    const auto *ids = static_cast<const std::uint32_t *>(xcb_get_property_value(list));
    const std::uint32_t pidAtom = atom("_NET_WM_PID");
    for (int i = 0; i < count; ++i) {
        Window window{ids[i], std::nullopt};
        xcb_get_property_reply_t *pid = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, ids[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1),
            nullptr);
        if (pid && xcb_get_property_value_length(pid) >= 4)
            window.pid = *static_cast<const std::uint32_t *>(xcb_get_property_value(pid));
        std::free(pid);
        result.append(window);
    }
    std::free(list);
    return result;
}

void EwmhAppWindows::activate(WindowID window)
{
    if (!m_connection)
        return;
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("_NET_ACTIVE_WINDOW");
    event.data.data32[0] = SourcePager;
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(m_connection,
                   0,
                   m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(m_connection);
}
