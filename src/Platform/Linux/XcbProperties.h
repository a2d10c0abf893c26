#pragma once

#include <QList>

#include <cstdint>

struct xcb_connection_t;

// The few xcb round trips the EWMH windowing code shares.
namespace XcbProperties {

// _NET_WM_DESKTOP value for "on every workspace".
constexpr std::uint32_t AllDesktops = 0xFFFFFFFF;
// _NET_WM_STATE action adding the named states.
constexpr std::uint32_t StateAdd = 1;
// A normal application asking the window manager for something.
constexpr std::uint32_t SourceApplication = 1;

// XCB_ATOM_NONE when the server does not answer.
std::uint32_t internAtom(xcb_connection_t *connection, const char *name);

// The 32-bit items of a window property of the given type, at most maxItems;
// empty when it is missing, of another type or not 32-bit.
QList<std::uint32_t> read32(xcb_connection_t *connection,
                            std::uint32_t window,
                            std::uint32_t property,
                            std::uint32_t type,
                            std::uint32_t maxItems);

// Replaces a 32-bit property of the window.
void replace32(xcb_connection_t *connection,
               std::uint32_t window,
               std::uint32_t property,
               std::uint32_t type,
               const std::uint32_t *items,
               std::uint32_t count);

// A client message about the window, sent to the root window where the
// window manager listens.
void sendToRoot(xcb_connection_t *connection,
                std::uint32_t root,
                std::uint32_t window,
                std::uint32_t type,
                const std::uint32_t (&data)[5]);

} // namespace XcbProperties
