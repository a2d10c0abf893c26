/*
 * Answers the break scheduler by asking each desktop service at the moment of the call; nothing is
 * cached here. The service pointers are borrowed and each is tested before use, so a missing
 * service yields a neutral value. smartPause() gathers the separate signals into one struct and,
 * for Wayland, replaces what X cannot see with idle holds and idle time.
 */
#include "Platform/DesktopBreakSensors.h"

#include "Platform/CallDetector.h"
#include "Platform/FrontWindow.h"
#include "Platform/IdleTime.h"
#include "Platform/InputActivity.h"
#include "Platform/ScreenLock.h"

#include <algorithm>

DesktopBreakSensors::DesktopBreakSensors(Sources sources)
    : m_sources(std::move(sources))
{}

double DesktopBreakSensors::idleSeconds()
{
    if (!m_sources.idle)
        return 0;
    const auto idle = m_sources.idle->sinceLastInput();
    // An unknown idle time reads as 0, as if the user were active; 2500 ms reads as 2.5.
    return idle ? double(idle->count()) / 1000.0 : 0.0;
}

quint32 DesktopBreakSensors::keyCount()
{
    return m_sources.input ? m_sources.input->keyCount() : 0;
}

bool DesktopBreakSensors::screenLocked()
{
    return m_sources.lock && m_sources.lock->isLocked();
}

bool DesktopBreakSensors::fullscreenMedia()
{
    const std::optional<FrontProgram> front = m_sources.front ? m_sources.front->fullscreenProgram()
                                                              : std::nullopt;
    // Without a full-screen program, idle holds matter only on Wayland, so elsewhere they are not
    // even fetched.
    if (!front && !m_sources.wayland)
        return false;
    const QList<IdleHold> holds = m_sources.idleHolds ? m_sources.idleHolds() : QList<IdleHold>();
    if (front && fullscreenShowsMedia(*front, holds, m_sources.ownPid))
        return true;
    // On Wayland a hold by another program is enough, even when the X full-screen program did not
    // count as media.
    return m_sources.wayland && othersHoldIdle(holds, m_sources.ownPid);
}

SmartPauseSignals DesktopBreakSensors::smartPause(double keysPerSecond)
{
    SmartPauseSignals s;
    s.call = m_sources.calls && m_sources.calls->callInProgress();
    // No desktop here tells whether the screen is shared or recorded.
    s.sharing = false;
    s.fullscreen = fullscreenMedia();
    // 1e9 seconds stands for "no key for ages", so a missing input service never looks like
    // typing.
    s.secondsSinceKey = m_sources.input ? m_sources.input->secondsSinceKey() : 1e9;
    s.buttonDown = m_sources.input && m_sources.input->leftButtonDown();
    s.keysPerSecond = keysPerSecond;
    if (m_sources.idleSeesWayland && m_sources.idle) {
        // Keys typed into Wayland windows reach no X client, so no rate can be
        // counted: input the idle time saw this recently stands for typing.
        const auto idle = m_sources.idle->sinceLastInput();
        // Unlike in idleSeconds(), an unknown idle time becomes huge here, since 0 would count as
        // typing just now.
        const double seconds = idle ? double(idle->count()) / 1000.0 : 1e9;
        if (seconds < SmartPauseSignals::TypingSecondsSinceKey) {
            // min and max only strengthen the signal: a more recent key or a higher counted rate
            // is kept.
            s.secondsSinceKey = std::min(s.secondsSinceKey, seconds);
            s.keysPerSecond = std::max(s.keysPerSecond, SmartPauseSignals::TypingKeysPerSecond);
        }
    }
    return s;
}

bool DesktopBreakSensors::audioInputRunning()
{
    return m_sources.calls && m_sources.calls->callInProgress();
}
