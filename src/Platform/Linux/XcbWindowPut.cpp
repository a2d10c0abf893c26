/*
 * Sends an image to an X window with core put-image requests on the application's own connection.
 * put() checks the frame and has target() prepare the window, then sends the rows in bands and
 * flushes. target() keeps the depth, graphics context and verdict for the last window, so repeated
 * frames to one window cost no further round trip, while alternating between windows asks again
 * each time.
 */
#include "Platform/Linux/XcbWindowPut.h"

#include <QGuiApplication>
#include <QImage>
#include <QPoint>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace {

// RGB32 rows are what the server takes for a 24-bit window whose pixels are
// 32 bits wide, least significant byte first.
bool takesRgb32(const xcb_setup_t *setup, std::uint8_t depth)
{
    if (depth != 24 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats)) {
        // The first format of this depth decides. Rows must be padded to 32 bits, as the image's
        // rows are sent unchanged.
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
    }
    return false;
}

} // namespace

XcbWindowPut::XcbWindowPut()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->connection() && !xcb_connection_has_error(x11->connection()))
        m_connection = x11->connection();
}

XcbWindowPut::~XcbWindowPut()
{
    if (m_gc && !xcb_connection_has_error(m_connection))
        xcb_free_gc(m_connection, m_gc);
}

bool XcbWindowPut::target(std::uint32_t window)
{
    // A refusal is remembered too, so an unsuitable window is not queried for every frame.
    if (window == m_window)
        return m_fits;
    if (m_gc)
        xcb_free_gc(m_connection, m_gc);
    // Cleared before the early returns below, or the destructor would free the old context a
    // second time.
    m_gc = 0;
    m_window = window;
    m_fits = false;
    // One round trip per window: its depth.
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(m_connection,
                                                                xcb_get_geometry(m_connection,
                                                                                 window),
                                                                nullptr);
    if (!geometry)
        return false;
    m_depth = geometry->depth;
    std::free(geometry);
    if (!takesRgb32(xcb_get_setup(m_connection), m_depth))
        return false;
    m_gc = xcb_generate_id(m_connection);
    xcb_create_gc(m_connection, m_gc, window, 0, nullptr);
    m_fits = true;
    return true;
}

bool XcbWindowPut::put(QWindow &window, const QImage &frame, const QPoint &at)
{
    // The handle is checked because winId() would otherwise create the native window.
    if (!m_connection || xcb_connection_has_error(m_connection)
        || frame.format() != QImage::Format_RGB32 || frame.isNull() || !window.handle())
        return false;
    if (!target(std::uint32_t(window.winId())))
        return false;
    // A request holds at most this many bytes; a taller frame goes in bands.
    const std::size_t most = std::size_t(xcb_get_maximum_request_length(m_connection)) * 4 - 64;
    const std::size_t stride = std::size_t(frame.bytesPerLine());
    // The maximum length is counted in 4-byte units, hence the factor above. With 65535 units,
    // 262076 bytes remain for pixels; a stride of 800 gives bands of 327 rows, so 400 rows go as
    // 327 and 73. At least one row keeps the loop advancing.
    const int band = int(std::max<std::size_t>(1, most / stride));
    for (int top = 0; top < frame.height(); top += band) {
        const int rows = std::min(band, frame.height() - top);
        xcb_put_image(m_connection,
                      XCB_IMAGE_FORMAT_Z_PIXMAP,
                      m_window,
                      m_gc,
                      std::uint16_t(frame.width()),
                      std::uint16_t(rows),
                      std::int16_t(at.x()),
                      std::int16_t(at.y() + top),
                      0,
                      m_depth,
                      std::uint32_t(stride * std::size_t(rows)),
                      frame.constScanLine(top));
    }
    // The puts may still sit in xcb's output buffer, so they are pushed out now.
    xcb_flush(m_connection);
    return true;
}
