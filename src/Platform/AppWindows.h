#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

// The top-level windows of other programs, and raising one of them.
class AppWindows
{
public:
    using WindowID = quint32;

    struct Window
    {
        WindowID id = 0;
        std::optional<qint64> pid; // none when the window does not say
        friend bool operator==(const Window &, const Window &) = default;
    };

    virtual ~AppWindows() = default;

    // In the window manager's order; empty without one.
    virtual QList<Window> windows() = 0;
    // Asks the window manager to raise and focus the window.
    virtual void activate(WindowID window) = 0;
};
