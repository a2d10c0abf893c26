#pragma once

#include "Core/Breaks/SmartPause.h"

#include <QtGlobal>

// What the break scheduler reads of the desktop on each tick.
class BreakSensors
{
public:
    virtual ~BreakSensors() = default;

    // Seconds since the last input of any kind; 0 when nobody says.
    virtual double idleSeconds() = 0;
    // The session's key-down counter; it may wrap.
    virtual quint32 keyCount() = 0;
    virtual bool screenLocked() = 0;
    // Read only when a break is close: they ask the sound server, the
    // window list and the session.
    virtual SmartPauseSignals smartPause(double keysPerSecond) = 0;
    // Whether a call holds the microphone; asked last by the posture gate.
    virtual bool audioInputRunning() { return false; }
};
