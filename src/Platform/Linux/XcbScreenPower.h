#pragma once

#include "Platform/ScreenPower.h"

#include <cstdint>
#include <optional>

struct xcb_connection_t;

// The X server's DPMS state. DPMS switches every output of the server
// together, so the connector does not matter.
class XcbScreenPower final : public ScreenPower
{
public:
    // What the server says: none when it has no DPMS extension.
    struct Dpms
    {
        bool enabled = false;
        std::uint16_t powerLevel = 0; // XCB_DPMS_DPMS_MODE_*
    };

    // The connection is borrowed.
    explicit XcbScreenPower(xcb_connection_t *connection);

    bool isAsleep(const QString &connector) override;

    // Standby, suspend and off are asleep; no DPMS or DPMS disabled is awake.
    static bool asleep(const std::optional<Dpms> &dpms);

private:
    std::optional<Dpms> read();

    xcb_connection_t *m_connection = nullptr;
    bool m_available = false;
};
