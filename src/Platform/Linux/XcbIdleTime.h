#pragma once

#include "Platform/IdleTime.h"

#include <cstdint>

struct xcb_connection_t;

// The X server's screen-saver extension; under XWayland it sees only X clients.
class XcbIdleTime final : public IdleTime
{
public:
    // The connection is borrowed; root is the screen's root window.
    XcbIdleTime(xcb_connection_t *connection, std::uint32_t root);

    bool isAvailable() const { return m_available; }
    std::optional<std::chrono::milliseconds> sinceLastInput() override;

private:
    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    bool m_available = false;
};
