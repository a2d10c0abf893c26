#pragma once

#include "Platform/PanelWindowing.h"

#include <cstdint>

struct xcb_connection_t;

// EWMH hints over xcb for floating panels; the compositor is the owner of
// the screen's _NET_WM_CM_S<n> selection.
class EwmhPanelWindowing final : public PanelWindowing
{
public:
    // The connection is borrowed; root is the screen's root window.
    EwmhPanelWindowing(xcb_connection_t *connection, std::uint32_t root, int screen);

    bool hasCompositor() const override;
    void prepare(WindowID window) override;
    void keepAbove(WindowID window) override;

private:
    std::uint32_t atom(const char *name) const;

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    int m_screen = 0;
};
