#include "Platform/Linux/EwmhDeskWindowing.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint32_t AllDesktops = 0xFFFFFFFF;
constexpr std::uint32_t StateAdd = 1;
constexpr std::uint32_t SourceApplication = 1;

} // namespace

EwmhDeskWindowing::EwmhDeskWindowing(xcb_connection_t *connection, std::uint32_t root)
    : m_connection(connection)
    , m_root(root)
{}

std::uint32_t EwmhDeskWindowing::atom(const char *name) const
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

bool EwmhDeskWindowing::hasWindowManager() const
{
    xcb_get_property_reply_t *reply
        = xcb_get_property_reply(m_connection,
                                 xcb_get_property(m_connection,
                                                  0,
                                                  m_root,
                                                  atom("_NET_SUPPORTING_WM_CHECK"),
                                                  XCB_ATOM_WINDOW,
                                                  0,
                                                  1),
                                 nullptr);
    const bool present = reply && xcb_get_property_value_length(reply) >= 4;
    std::free(reply);
    return present;
}

void EwmhDeskWindowing::sendToRoot(WindowID window,
                                   std::uint32_t type,
                                   const std::uint32_t (&data)[5])
{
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
}

void EwmhDeskWindowing::prepare(WindowID window)
{
    if (!m_connection)
        return;
    const std::uint32_t states[] = {atom("_NET_WM_STATE_FULLSCREEN"), atom("_NET_WM_STATE_ABOVE")};
    xcb_change_property(m_connection,
                        XCB_PROP_MODE_REPLACE,
                        window,
                        atom("_NET_WM_STATE"),
                        XCB_ATOM_ATOM,
                        32,
                        2,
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

void EwmhDeskWindowing::preparePanel(WindowID window)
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

void EwmhDeskWindowing::bringForward(WindowID window)
{
    if (!m_connection)
        return;
    if (hasWindowManager()) {
        // A mapped window's states change only by asking the window manager.
        const std::uint32_t state = atom("_NET_WM_STATE");
        sendToRoot(window,
                   state,
                   {StateAdd,
                    atom("_NET_WM_STATE_FULLSCREEN"),
                    atom("_NET_WM_STATE_ABOVE"),
                    SourceApplication,
                    0});
        sendToRoot(window, atom("_NET_WM_DESKTOP"), {AllDesktops, SourceApplication, 0, 0, 0});
        activate(window);
    } else {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    }
    xcb_flush(m_connection);
}

std::optional<DeskWindowing::WindowID> EwmhDeskWindowing::activeWindow()
{
    if (!m_connection)
        return std::nullopt;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    std::optional<WindowID> window;
    if (reply && xcb_get_property_value_length(reply) >= 4) {
        const WindowID value = *static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
        if (value != XCB_WINDOW_NONE)
            window = value;
    }
    std::free(reply);
    return window;
}

void EwmhDeskWindowing::activate(WindowID window)
{
    if (!m_connection)
        return;
    if (hasWindowManager())
        sendToRoot(window,
                   atom("_NET_ACTIVE_WINDOW"),
                   {SourceApplication, XCB_CURRENT_TIME, 0, 0, 0});
    else
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
}
