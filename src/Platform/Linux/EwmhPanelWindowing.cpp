/*
 * Keeps floating panels above other windows on every workspace and tells whether a compositor
 * runs. prepare() writes the hints as properties for a window manager to read on mapping, while
 * keepAbove() asks for the same states by messages to the root, as a mapped window must. Each
 * method ends early on a null connection, and both setters flush what they queued.
 */
#include "Platform/Linux/EwmhPanelWindowing.h"

#include "Platform/Linux/XcbProperties.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

using namespace XcbProperties;

EwmhPanelWindowing::EwmhPanelWindowing(xcb_connection_t *connection, std::uint32_t root, int screen)
    : m_connection(connection)
    , m_root(root)
    , m_screen(screen)
{}

std::uint32_t EwmhPanelWindowing::atom(const char *name) const
{
    return internAtom(m_connection, name);
}

bool EwmhPanelWindowing::hasCompositor() const
{
    if (!m_connection)
        return false;
    // Screen 0 gives "_NET_WM_CM_S0"; each X screen has its own selection.
    const std::string name = "_NET_WM_CM_S" + std::to_string(m_screen);
    const std::uint32_t selection = atom(name.c_str());
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *reply
        = xcb_get_selection_owner_reply(m_connection,
                                        xcb_get_selection_owner(m_connection, selection),
                                        nullptr);
    // A failed request counts as no compositor. The owner is asked for on each call, so
    // compositing switched on or off is seen the next time.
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
    replace32(m_connection, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, states, 4);
    replace32(m_connection, window, atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, &AllDesktops, 1);
    xcb_flush(m_connection);
}

void EwmhPanelWindowing::keepAbove(WindowID window)
{
    if (!m_connection)
        return;
    const std::uint32_t state = atom("_NET_WM_STATE");
    // One message has room for two states, so the four states take two messages.
    sendToRoot(m_connection,
               m_root,
               window,
               state,
               {StateAdd,
                atom("_NET_WM_STATE_ABOVE"),
                atom("_NET_WM_STATE_STICKY"),
                SourceApplication,
                0});
    sendToRoot(m_connection,
               m_root,
               window,
               state,
               {StateAdd,
                atom("_NET_WM_STATE_SKIP_TASKBAR"),
                atom("_NET_WM_STATE_SKIP_PAGER"),
                SourceApplication,
                0});
    sendToRoot(m_connection,
               m_root,
               window,
               atom("_NET_WM_DESKTOP"),
               {AllDesktops, SourceApplication, 0, 0, 0});
    // Without a window manager nobody stacks it: raise it ourselves.
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    // Under a window manager this call is normally redirected to it as a request, so it does not
    // bypass the manager's stacking. Without one the X server raises the window at once.
    xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(m_connection);
}
