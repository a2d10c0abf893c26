#pragma once

#include "Platform/FrontWindow.h"

#include <QHash>
#include <QList>
#include <QRect>

#include <cstdint>
#include <functional>

struct xcb_connection_t;

// The active window through EWMH: its process, window class and whether it
// fills a screen (the full-screen state, or a frame exactly a screen's).
class EwmhFrontWindow final : public FrontWindow
{
public:
    using Screens = std::function<QList<QRect>()>; // in device pixels

    EwmhFrontWindow(xcb_connection_t *connection, std::uint32_t root, Screens screens);

    std::optional<FrontProgram> fullscreenProgram() override;

    // Whether a frame matches a screen exactly; pure.
    static bool fillsScreen(const QRect &frame, const QList<QRect> &screens);

private:
    std::uint32_t atom(const char *name);
    QList<std::uint32_t> cardinals(std::uint32_t window, std::uint32_t property, std::uint32_t type);
    QByteArray bytes(std::uint32_t window, std::uint32_t property);
    std::optional<QRect> frame(std::uint32_t window);

    xcb_connection_t *m_connection;
    std::uint32_t m_root;
    Screens m_screens;
    QHash<QByteArray, std::uint32_t> m_atoms;
    QHash<QString, QString> m_categories;
};
