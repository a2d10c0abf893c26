/*
 * Wraps raw xcb requests for atoms, window properties and client messages. internAtom() and
 * read32() block until the server answers, while replace32() and sendToRoot() only queue their
 * request and neither flush nor check for an error, so sending the buffer is left to the caller.
 * The property and type arguments are atoms, such as internAtom() returns.
 */
#include "Platform/Linux/XcbProperties.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace XcbProperties {

std::uint32_t internAtom(xcb_connection_t *connection, const char *name)
{
    // The 0 is only_if_exists, so the server creates an atom for a name it does not know yet.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const std::uint32_t value = reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

QList<std::uint32_t> read32(xcb_connection_t *connection,
                            std::uint32_t window,
                            std::uint32_t property,
                            std::uint32_t type,
                            std::uint32_t maxItems)
{
    QList<std::uint32_t> values;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, maxItems), nullptr);
    if (reply && reply->format == 32) {
        // The length is in bytes, so 12 bytes make 3 items. On a type mismatch the server sends no
        // value and the count is 0.
        const int count = xcb_get_property_value_length(reply) / 4;
        const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
        values.reserve(count);
        for (int i = 0; i < count; ++i)
            values.append(data[i]);
    }
    // The data lies inside the reply, so this must follow the copy.
    std::free(reply);
    return values;
}

void replace32(xcb_connection_t *connection,
               std::uint32_t window,
               std::uint32_t property,
               std::uint32_t type,
               const std::uint32_t *items,
               std::uint32_t count)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 32, count, items);
}

void sendToRoot(xcb_connection_t *connection,
                std::uint32_t root,
                std::uint32_t window,
                std::uint32_t type,
                const std::uint32_t (&data)[5])
{
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    // data is a reference to an array, so sizeof gives its full 20 bytes and not a pointer's size.
    std::memcpy(event.data.data32, data, sizeof data);
    xcb_send_event(connection,
                   0,
                   root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

} // namespace XcbProperties
