/*
 * Finds out which other program, if any, covers a whole screen. fullscreenProgram() takes the
 * active window from the root, drops it if it is our own or not a normal window, and then accepts
 * it by its full-screen state or by its frame. Only for an accepted window are the class and the
 * desktop-entry categories looked up. Atoms and categories are cached in the object for its
 * lifetime, without locking, so calls must not overlap.
 */
#include "Platform/Linux/EwmhFrontWindow.h"

#include "Platform/DesktopEntries.h"
#include "Platform/Linux/XcbProperties.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <unistd.h>

EwmhFrontWindow::EwmhFrontWindow(xcb_connection_t *connection, std::uint32_t root, Screens screens)
    : m_connection(connection)
    , m_root(root)
    , m_screens(std::move(screens))
{}

std::uint32_t EwmhFrontWindow::atom(const char *name)
{
    const QByteArray key(name);
    if (const auto it = m_atoms.constFind(key); it != m_atoms.constEnd())
        return it.value();
    const std::uint32_t value = XcbProperties::internAtom(m_connection, name);
    // A failed lookup is left out of the cache, so the next call asks again.
    if (value != XCB_ATOM_NONE)
        m_atoms.insert(key, value);
    return value;
}

QList<std::uint32_t> EwmhFrontWindow::cardinals(std::uint32_t window,
                                                std::uint32_t property,
                                                std::uint32_t type)
{
    return XcbProperties::read32(m_connection, window, property, type, 64);
}

QByteArray EwmhFrontWindow::bytes(std::uint32_t window, std::uint32_t property)
{
    // The length 256 counts 32-bit units, so at most 1024 bytes are read. A missing property or
    // one of another type gives an empty array.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, window, property, XCB_ATOM_STRING, 0, 256),
        nullptr);
    QByteArray value;
    if (reply && reply->format == 8)
        value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

std::optional<QRect> EwmhFrontWindow::frame(std::uint32_t window)
{
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(m_connection,
                                                                xcb_get_geometry(m_connection,
                                                                                 window),
                                                                nullptr);
    if (!geometry)
        return std::nullopt;
    const QSize size(geometry->width, geometry->height);
    std::free(geometry);
    // A window's own geometry is relative to its parent, which is often a frame added by the
    // window manager. Translating its corner 0,0 to the root gives the position on the whole
    // desktop, which can be compared with the screens.
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
    if (!origin)
        return std::nullopt;
    const QRect rect(QPoint(origin->dst_x, origin->dst_y), size);
    std::free(origin);
    return rect;
}

bool EwmhFrontWindow::fillsScreen(const QRect &frame, const QList<QRect> &screens)
{
    // On a 1920x1080 screen at 0,0 a maximized window of 1920x1050 below a panel does not count,
    // nor does a window spanning two screens. An empty list gives false.
    return std::any_of(screens.begin(), screens.end(), [&](const QRect &s) { return s == frame; });
}

std::optional<FrontProgram> EwmhFrontWindow::fullscreenProgram()
{
    if (!m_connection || xcb_connection_has_error(m_connection))
        return std::nullopt;
    const QList<std::uint32_t> active = cardinals(m_root,
                                                  atom("_NET_ACTIVE_WINDOW"),
                                                  XCB_ATOM_WINDOW);
    if (active.isEmpty() || active.first() == XCB_WINDOW_NONE)
        return std::nullopt;
    const std::uint32_t window = active.first();

    const QList<std::uint32_t> pid = cardinals(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    if (!pid.isEmpty() && pid.first() == std::uint32_t(::getpid()))
        return std::nullopt;
    const QList<std::uint32_t> types = cardinals(window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM);
    // A window that states no type is treated as a normal one.
    if (!types.isEmpty() && !types.contains(atom("_NET_WM_WINDOW_TYPE_NORMAL")))
        return std::nullopt;

    const bool fullState = cardinals(window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM)
                               .contains(atom("_NET_WM_STATE_FULLSCREEN"));
    const std::optional<QRect> rect = frame(window);
    // The frame catches programs that cover a screen without setting the state. If the frame
    // cannot be read, the state alone decides.
    if (!fullState && !(rect && fillsScreen(*rect, m_screens ? m_screens() : QList<QRect>())))
        return std::nullopt;

    FrontProgram program;
    program.pid = pid.isEmpty() ? 0 : qint64(pid.first());
    // WM_CLASS holds the instance and the class, each ended by a NUL.
    const QList<QByteArray> names = bytes(window, XCB_ATOM_WM_CLASS).split('\0');
    // "navigator\0Firefox\0" splits into "navigator", "Firefox" and an empty tail, so index 1 is
    // the class. With no NUL the whole text is used, and without the property it is empty.
    program.windowClass = QString::fromUtf8(names.size() > 1 ? names.at(1) : names.value(0));
    auto cached = m_categories.constFind(program.windowClass);
    // An empty answer is cached too, so the desktop entries are searched once per class; entries
    // installed later do not change a class already seen.
    if (cached == m_categories.constEnd())
        cached = m_categories.insert(program.windowClass,
                                     DesktopEntries::categoriesForWindowClass(
                                         program.windowClass, DesktopEntries::applicationFolders()));
    program.categories = cached.value();
    return program;
}
