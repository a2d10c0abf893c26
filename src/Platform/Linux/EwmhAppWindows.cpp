/*
 * Lists the windows the window manager reports and asks it to focus one of them. Both paths use
 * the borrowed connection: windows() reads the client list from the root window and then a process
 * id from each client, while activate() sends a message to the root. With a null connection the
 * list is empty and activation does nothing.
 */
#include "Platform/Linux/EwmhAppWindows.h"

#include "Platform/Linux/XcbProperties.h"

#include <xcb/xcb.h>

using namespace XcbProperties;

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
    return internAtom(m_connection, name);
}

QList<AppWindows::Window> EwmhAppWindows::windows()
{
    QList<Window> result;
    if (!m_connection)
        return result;
    const QList<std::uint32_t> ids = read32(m_connection,
                                            m_root,
                                            atom("_NET_CLIENT_LIST"),
                                            XCB_ATOM_WINDOW,
                                            MaxClients);
    const std::uint32_t pidAtom = atom("_NET_WM_PID");
    for (const std::uint32_t id : ids) {
        Window window{id, std::nullopt};
        const QList<std::uint32_t> pid = read32(m_connection, id, pidAtom, XCB_ATOM_CARDINAL, 1);
        // The pid is a hint that a client may leave unset; such a window stays in the list without
        // one.
        if (!pid.isEmpty())
            window.pid = pid.first();
        result.append(window);
    }
    return result;
}

void EwmhAppWindows::activate(WindowID window)
{
    if (!m_connection)
        return;
    // This is a request, so the window manager decides whether the focus moves.
    sendToRoot(m_connection,
               m_root,
               window,
               atom("_NET_ACTIVE_WINDOW"),
               {SourcePager, XCB_CURRENT_TIME, 0, 0, 0});
    xcb_flush(m_connection);
}
