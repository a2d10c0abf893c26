#pragma once

#include <QtGlobal>

// What the keyboard and pointer are doing, beyond idle time. Only a count and
// a time are kept: key codes are never stored.
class InputActivity
{
public:
    virtual ~InputActivity() = default;

    // Key presses seen in the session; it wraps.
    virtual quint32 keyCount() = 0;
    // Seconds since the last key press; very large when none was seen.
    virtual double secondsSinceKey() = 0;
    virtual bool leftButtonDown() = 0;
};
