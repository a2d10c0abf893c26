/*
 * Answers questions about the user from plain fields and counts the reads of idle time, smart
 * pause and audio input, so a test can check how often they are polled.
 */
#pragma once

#include "Core/Breaks/BreakSensors.h"

// Readings a test sets by hand.
class FakeBreakSensors final : public BreakSensors
{
public:
    double idle = 0;
    quint32 keys = 0;
    bool locked = false;
    SmartPauseSignals pauseSignals;
    int smartPauseReads = 0;
    bool audioInput = false;
    int audioReads = 0;
    int idleReads = 0;

    double idleSeconds() override
    {
        ++idleReads;
        return idle;
    }
    quint32 keyCount() override { return keys; }
    bool screenLocked() override { return locked; }
    SmartPauseSignals smartPause(double keysPerSecond) override
    {
        ++smartPauseReads;
        // The caller's typing rate replaces the one in pauseSignals, which itself stays unchanged.
        SmartPauseSignals s = pauseSignals;
        s.keysPerSecond = keysPerSecond;
        return s;
    }
    bool audioInputRunning() override
    {
        ++audioReads;
        return audioInput;
    }
};
