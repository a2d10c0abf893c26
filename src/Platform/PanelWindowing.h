#pragma once

#include <QtGlobal>

// What floating panels need of the window system beyond Qt: stay above
// other windows on every workspace, out of the task bar and the window
// switcher, and know whether a compositor can show them see-through.
class PanelWindowing
{
public:
    using WindowID = quint32;

    virtual ~PanelWindowing() = default;

    // A running compositor blends translucent windows with what is behind.
    virtual bool hasCompositor() const = 0;
    // Before the window is mapped.
    virtual void prepare(WindowID window) = 0;
    // After it is mapped: window managers may have reset the states.
    virtual void keepAbove(WindowID window) = 0;
};
