#pragma once

#include <cstdint>

class QImage;
class QPoint;
class QWindow;

struct xcb_connection_t;

// Puts a small image straight on an X window, past Qt's backing store. A
// plain put copies the pixels into the request, so the next frame may be
// drawn at once, where the backing store's shared-memory upload first waits
// for the X server to have read the last one.
class XcbWindowPut final
{
public:
    // The application's X connection, if it runs on one.
    XcbWindowPut();
    ~XcbWindowPut();
    XcbWindowPut(const XcbWindowPut &) = delete;
    XcbWindowPut &operator=(const XcbWindowPut &) = delete;

    // The frame (RGB32, device pixels) at the window's device pixel `at`;
    // false, with nothing sent, when the window's pixels are of another kind.
    bool put(QWindow &window, const QImage &frame, const QPoint &at);

private:
    bool target(std::uint32_t window);

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_window = 0;
    std::uint32_t m_gc = 0;
    std::uint8_t m_depth = 0;
    bool m_fits = false;
};
