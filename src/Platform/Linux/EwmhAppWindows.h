#pragma once

#include "Platform/AppWindows.h"

#include <cstdint>

struct xcb_connection_t;

// Other programs' windows from the window manager's _NET_CLIENT_LIST, each
// with its _NET_WM_PID; activation through _NET_ACTIVE_WINDOW.
class EwmhAppWindows final : public AppWindows
{
public:
    // The connection is borrowed; root is the screen's root window.
    EwmhAppWindows(xcb_connection_t *connection, std::uint32_t root);

    QList<Window> windows() override;
    void activate(WindowID window) override;

private:
    std::uint32_t atom(const char *name) const;

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
};
