#pragma once

#include "Platform/DeskWindowing.h"

#include <cstdint>

struct xcb_connection_t;

// EWMH hints over xcb. With a window manager the hints do the work; with
// none (a bare X server) the window is stacked and focused directly.
class EwmhDeskWindowing final : public DeskWindowing
{
public:
    // The connection is borrowed; root is the screen's root window.
    EwmhDeskWindowing(xcb_connection_t *connection, std::uint32_t root);

    bool isAvailable() const override { return m_connection != nullptr; }
    void prepare(WindowID window) override;
    void bringForward(WindowID window) override;
    std::optional<WindowID> activeWindow() override;
    void activate(WindowID window) override;
    // Before a small floating panel is mapped: above other windows, on every
    // workspace, out of the task bar and the pager.
    void preparePanel(WindowID window);

private:
    std::uint32_t atom(const char *name) const;
    bool hasWindowManager() const;
    void sendToRoot(WindowID window, std::uint32_t type, const std::uint32_t (&data)[5]);
    // States plus every workspace, replacing what the window had.
    void setStates(WindowID window, const std::uint32_t *states, std::uint32_t count);

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
};
