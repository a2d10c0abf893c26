#pragma once

#include <QtGlobal>

#include <optional>

// What the desk display needs of the window system beyond Qt: stay above
// every window on every workspace, take the keyboard, and hand the focus
// back to the window that had it. Without it the display is a plain
// full-screen window.
class DeskWindowing
{
public:
    using WindowID = quint32;

    virtual ~DeskWindowing() = default;

    virtual bool isAvailable() const = 0;
    // Before the window is mapped: full screen, above all, all workspaces.
    virtual void prepare(WindowID window) = 0;
    // After it is mapped: the same states again, raised, with the focus.
    virtual void bringForward(WindowID window) = 0;
    // The window that has the focus now; none when nobody says.
    virtual std::optional<WindowID> activeWindow() = 0;
    virtual void activate(WindowID window) = 0;
};
