#pragma once

#include "Core/Breaks/BreakSensors.h"

#include <functional>

class CallDetector;
class FrontWindow;
class IdleTime;
class InputActivity;
class ScreenLock;

// The break scheduler's readings from the desktop's services; each one that
// is missing reads as no signal.
class DesktopBreakSensors final : public BreakSensors
{
public:
    struct Sources
    {
        IdleTime *idle = nullptr;
        ScreenLock *lock = nullptr;
        CallDetector *calls = nullptr;
        InputActivity *input = nullptr;
        FrontWindow *front = nullptr;
        std::function<QList<IdleHold>()> idleHolds;
        qint64 ownPid = 0;
        // Wayland windows are unseen by X: a program holding idle stands for
        // one full screen, and where the idle time sees their input, it
        // stands for their typing.
        bool wayland = false;
        bool idleSeesWayland = false;
    };

    explicit DesktopBreakSensors(Sources sources);

    double idleSeconds() override;
    quint32 keyCount() override;
    bool screenLocked() override;
    SmartPauseSignals smartPause(double keysPerSecond) override;
    bool audioInputRunning() override;

private:
    bool fullscreenMedia();

    Sources m_sources;
};
