/*
 * Watches raw key presses on a private X connection and keeps their count and latest time. The
 * constructor sets up the event selection and stops early if a step fails, leaving m_available
 * false. drain() empties the event queue, called both by the socket notifier and by the getters.
 */
#include "Platform/Linux/XInputActivity.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>

XInputActivity::XInputActivity(QObject *parent)
    : QObject(parent)
{
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect() returns an object even when it fails, so the error state must be checked too.
    if (!m_connection || xcb_connection_has_error(m_connection))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return;
    m_root = screens.data->root;

    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_connection,
                                                                          &xcb_input_id);
    if (!extension || !extension->present)
        return;
    m_opcode = extension->major_opcode;
    // The server has to be told the client's version before other XInput 2 requests are made.
    xcb_input_xi_query_version_reply_t *version
        = xcb_input_xi_query_version_reply(m_connection,
                                           xcb_input_xi_query_version(m_connection, 2, 2),
                                           nullptr);
    const bool recent = version && version->major_version >= 2;
    std::free(version);
    if (!recent)
        return;

    // The request expects the mask bits directly behind the header, which this layout provides.
    struct
    {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{};
    // Master devices only, so a press is not reported a second time for the physical keyboard
    // behind it.
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.bits = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS;
    xcb_input_xi_select_events(m_connection, m_root, 1, &mask.head);
    xcb_flush(m_connection);

    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection),
                                     QSocketNotifier::Read,
                                     this);
    connect(m_notifier, &QSocketNotifier::activated, this, &XInputActivity::drain);
    m_available = true;
}

XInputActivity::~XInputActivity()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

void XInputActivity::drain()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The top bit only marks events sent by another client.
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
            const auto *generic = reinterpret_cast<xcb_ge_generic_event_t *>(event);
            // Extensions share the generic event type, so the opcode must match as well.
            if (generic->extension == m_opcode && generic->event_type == XCB_INPUT_RAW_KEY_PRESS) {
                ++m_keys;
                m_lastKey = std::chrono::steady_clock::now();
                m_anyKey = true;
            }
        }
        std::free(event);
    }
}

quint32 XInputActivity::keyCount()
{
    // Draining first counts presses for which the notifier has not yet run.
    if (m_available)
        drain();
    return m_keys;
}

double XInputActivity::secondsSinceKey()
{
    if (m_available)
        drain();
    // A huge value reads as "long ago" when no key has been seen.
    if (!m_anyKey)
        return 1e9;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_lastKey).count();
}

// Asks the server on each call and waits for the reply. It needs only the connection and root, so
// it can work without XInput.
bool XInputActivity::leftButtonDown()
{
    if (!m_connection || xcb_connection_has_error(m_connection) || !m_root)
        return false;
    xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(m_connection,
                                                               xcb_query_pointer(m_connection,
                                                                                 m_root),
                                                               nullptr);
    const bool down = reply && (reply->mask & XCB_KEY_BUT_MASK_BUTTON_1);
    std::free(reply);
    return down;
}
