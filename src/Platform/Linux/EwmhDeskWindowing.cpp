/*
 * Sets EWMH hints on windows and moves stacking and focus over xcb. prepare() and preparePanel()
 * write properties on the window itself, which a window manager reads as the window is mapped, so
 * they belong before mapping. bringForward() and activate() instead send requests to the root
 * window, or make direct X calls when no window manager is found. The public methods that talk to
 * X return early on a null connection, and the private helpers rely on that check.
 */
#include "Platform/Linux/EwmhDeskWindowing.h"

#include "Platform/Linux/XcbProperties.h"

#include <xcb/xcb.h>

using namespace XcbProperties;

EwmhDeskWindowing::EwmhDeskWindowing(xcb_connection_t *connection, std::uint32_t root)
    : m_connection(connection)
    , m_root(root)
{}

std::uint32_t EwmhDeskWindowing::atom(const char *name) const
{
    return internAtom(m_connection, name);
}

// Needs a connection that is not null. The property is read afresh on each call, so a window
// manager started later is noticed.
bool EwmhDeskWindowing::hasWindowManager() const
{
    return !read32(m_connection, m_root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 1)
                .isEmpty();
}

void EwmhDeskWindowing::sendToRoot(WindowID window,
                                   std::uint32_t type,
                                   const std::uint32_t (&data)[5])
{
    XcbProperties::sendToRoot(m_connection, m_root, window, type, data);
}

// count must be the length of states. Both writes are flushed here, so callers need no flush of
// their own.
void EwmhDeskWindowing::setStates(WindowID window, const std::uint32_t *states, std::uint32_t count)
{
    replace32(m_connection, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, states, count);
    replace32(m_connection, window, atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, &AllDesktops, 1);
    xcb_flush(m_connection);
}

void EwmhDeskWindowing::prepare(WindowID window)
{
    if (!m_connection)
        return;
    const std::uint32_t states[] = {atom("_NET_WM_STATE_FULLSCREEN"), atom("_NET_WM_STATE_ABOVE")};
    setStates(window, states, 2);
}

void EwmhDeskWindowing::preparePanel(WindowID window)
{
    if (!m_connection)
        return;
    const std::uint32_t states[] = {atom("_NET_WM_STATE_ABOVE"),
                                    atom("_NET_WM_STATE_STICKY"),
                                    atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                    atom("_NET_WM_STATE_SKIP_PAGER")};
    setStates(window, states, 4);
}

void EwmhDeskWindowing::bringForward(WindowID window)
{
    if (!m_connection)
        return;
    if (hasWindowManager()) {
        // A mapped window's states change only by asking the window manager.
        const std::uint32_t state = atom("_NET_WM_STATE");
        // One message has room for two states, so both go together: the action, the two states,
        // the source of the request and a zero to fill up.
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
        // The window must be viewable by now, or the X server answers with an error and the focus
        // stays put. POINTER_ROOT is where the focus falls back to should this window go away.
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    }
    xcb_flush(m_connection);
}

std::optional<DeskWindowing::WindowID> EwmhDeskWindowing::activeWindow()
{
    if (!m_connection)
        return std::nullopt;
    const QList<std::uint32_t> active = read32(m_connection,
                                               m_root,
                                               atom("_NET_ACTIVE_WINDOW"),
                                               XCB_ATOM_WINDOW,
                                               1);
    // A missing property and an explicit None both mean that no window is active.
    if (active.isEmpty() || active.first() == XCB_WINDOW_NONE)
        return std::nullopt;
    return active.first();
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
