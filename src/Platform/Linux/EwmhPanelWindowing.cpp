#include "Platform/Linux/EwmhPanelWindowing.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::uint32_t AllDesktops = 0xFFFFFFFF;
constexpr std::uint32_t StateAdd = 1;
constexpr std::uint32_t SourceApplication = 1;

} // namespace

EwmhPanelWindowing::EwmhPanelWindowing(xcb_connection_t *connection, std::uint32_t root, int screen)
    : m_connection(connection)
    , m_root(root)
    , m_screen(screen)
{}

std::uint32_t EwmhPanelWindowing::atom(const char *name) const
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

bool EwmhPanelWindowing::hasCompositor() const
{
    if (!m_connection)
        return false;
    const std::string name = "_NET_WM_CM_S" + std::to_string(m_screen);
    const std::uint32_t selection = atom(name.c_str());
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *reply
        = xcb_get_selection_owner_reply(m_connection,
                                        xcb_get_selection_owner(m_connection, selection),
                                        nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

void EwmhPanelWindowing::prepare(WindowID window)
{
    if (!m_connection)
        return;
    const std::uint32_t states[] = {atom("_NET_WM_STATE_ABOVE"),
                                    atom("_NET_WM_STATE_STICKY"),
                                    atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                    atom("_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(m_connection,
                        XCB_PROP_MODE_REPLACE,
                        window,
                        atom("_NET_WM_STATE"),
                        XCB_ATOM_ATOM,
                        32,
                        4,
                        states);
    xcb_change_property(m_connection,
                        XCB_PROP_MODE_REPLACE,
                        window,
                        atom("_NET_WM_DESKTOP"),
                        XCB_ATOM_CARDINAL,
                        32,
                        1,
                        &AllDesktops);
    xcb_flush(m_connection);
}

void EwmhPanelWindowing::keepAbove(WindowID window)
{
    if (!m_connection)
        return;
    const auto send = [&](std::uint32_t type, const std::uint32_t(&data)[5]) {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        std::memcpy(event.data.data32, data, sizeof data);
        xcb_send_event(m_connection,
                       0,
                       m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
    };
    const std::uint32_t state = atom("_NET_WM_STATE");
    send(state,
         {StateAdd, atom("_NET_WM_STATE_ABOVE"), atom("_NET_WM_STATE_STICKY"), SourceApplication, 0});
    send(state,
         {StateAdd,
          atom("_NET_WM_STATE_SKIP_TASKBAR"),
          atom("_NET_WM_STATE_SKIP_PAGER"),
          SourceApplication,
          0});
    send(atom("_NET_WM_DESKTOP"), {AllDesktops, SourceApplication, 0, 0, 0});
    // Without a window manager nobody stacks it: raise it ourselves.
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(m_connection);
}
