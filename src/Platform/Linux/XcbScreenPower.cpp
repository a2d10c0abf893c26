/*
 * Looks for the DPMS extension once, at construction; each isAsleep() call then has read() fetch
 * the current state in a blocking round trip, and asleep() judge it without touching the
 * connection.
 */
#include "Platform/Linux/XcbScreenPower.h"

#include <xcb/dpms.h>
#include <xcb/xcb.h>

#include <cstdlib>

XcbScreenPower::XcbScreenPower(xcb_connection_t *connection)
    : m_connection(connection)
{
    if (!m_connection || xcb_connection_has_error(m_connection))
        return;
    // xcb caches this reply and keeps ownership, so unlike the one in read() it is not freed.
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_connection,
                                                                          &xcb_dpms_id);
    m_available = extension && extension->present;
}

bool XcbScreenPower::isAsleep(const QString &)
{
    return asleep(read());
}

bool XcbScreenPower::asleep(const std::optional<Dpms> &dpms)
{
    if (!dpms || !dpms->enabled)
        return false;
    switch (dpms->powerLevel) {
    case XCB_DPMS_DPMS_MODE_STANDBY:
    case XCB_DPMS_DPMS_MODE_SUSPEND:
    case XCB_DPMS_DPMS_MODE_OFF:
        return true;
    default:
        return false;
    }
}

std::optional<XcbScreenPower::Dpms> XcbScreenPower::read()
{
    if (!m_available)
        return std::nullopt;
    xcb_dpms_info_reply_t *reply = xcb_dpms_info_reply(m_connection,
                                                       xcb_dpms_info(m_connection),
                                                       nullptr);
    // A failed request gives none as well, which asleep() reads as awake.
    if (!reply)
        return std::nullopt;
    const Dpms dpms{reply->state != 0, reply->power_level};
    std::free(reply);
    return dpms;
}
