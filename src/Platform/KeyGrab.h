#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// The desktop's one global key combination of this application: grabbing it,
// hearing it pressed, and what recording a new one needs from the keyboard.
// Key codes and modifiers are the stored hot-key values.
class KeyGrab
{
public:
    enum class Grab { Done, Taken, Unavailable };

    virtual ~KeyGrab() = default;

    // False where no global grab can work (no X11): the recorder is disabled.
    virtual bool isAvailable() const = 0;
    // Replaces any earlier grab. Taken: another client holds the combination.
    virtual Grab grab(quint32 keyCode, quint32 modifiers) = 0;
    virtual void release() = 0;
    // Whether the desktop itself reserves the combination before any grab.
    virtual bool usedBySystem(quint32 keyCode, quint32 modifiers) const = 0;
    // What the key types without modifiers, from a key event's native scan code.
    virtual std::optional<QString> character(quint32 nativeScanCode) const = 0;
    virtual void beep() = 0;

    // Called on the main thread each time the grabbed combination is pressed,
    // with when it was pressed on the desktop's own clock (the X server's time).
    std::function<void(std::chrono::milliseconds at)> onPressed;
};
