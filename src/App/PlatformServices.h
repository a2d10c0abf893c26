#pragma once

#include "Core/Calendar/CalendarService.h"
#include "Core/NowPlaying/NowPlayingModel.h"
#include "Platform/AppWindows.h"
#include "Platform/AudioOutput.h"
#include "Platform/AwakeState.h"
#include "Platform/BatterySource.h"
#include "Platform/CallDetector.h"
#include "Platform/DeskWindowing.h"
#include "Platform/DesktopShortcut.h"
#include "Platform/FrontWindow.h"
#include "Platform/IdleTime.h"
#include "Platform/InputActivity.h"
#include "Platform/MotionPreference.h"
#include "Platform/Notifications.h"
#include "Platform/PanelWindowing.h"
#include "Platform/PowerState.h"
#include "Platform/ScreenLock.h"
#include "Platform/ScreenPower.h"
#include "Platform/SleepEvents.h"

#include <QString>

#include <chrono>

class Clock;
#include <functional>
#include <memory>

// The platform services of this desktop, each the Linux implementation when
// the desktop offers it, else its absence.
struct PlatformServices
{
    std::unique_ptr<IdleTime> idle; // null: the display never opens by itself
    std::unique_ptr<AwakeState> awake;
    std::unique_ptr<ScreenLock> lock;
    std::unique_ptr<BatterySource> battery;
    std::unique_ptr<PowerState> power; // low-power mode
    std::unique_ptr<DeskWindowing> windowing;
    std::unique_ptr<PanelWindowing> panels;       // null: plain windows, opaque glass
    std::unique_ptr<AppWindows> appWindows;       // null: no job is brought forward
    std::unique_ptr<ScreenPower> screenPower;     // null: screens count as awake
    std::unique_ptr<Notifications> notifications; // null: timers tell no one
    std::unique_ptr<MotionPreference> motion;     // null: motion stays on
    // Made when the first sound may play: opening audio can take a while.
    std::function<std::unique_ptr<AudioOutput>()> makeAudio;
    std::function<std::unique_ptr<CallDetector>()> makeCalls;
    // What smart pause reads; each null or empty reads as no signal.
    std::unique_ptr<InputActivity> input;
    std::unique_ptr<FrontWindow> frontWindow;
    std::function<QList<IdleHold>()> idleHolds;
    bool wayland = false;               // X sees neither Wayland windows nor their input
    bool idleSeesWayland = false;       // the idle time counts input to Wayland windows
    std::unique_ptr<SleepEvents> sleep; // null: sleep and wake go unnoticed
    // Marks a small floating panel's window before it is mapped; none without X11.
    std::function<void(quint32)> preparePanel;
    // Looks for a shortcut the desktop keeps (Wayland) and hands it over when
    // one is offered; null where key grabs serve.
    using DesktopShortcutFound = std::function<void(std::unique_ptr<DesktopShortcut>)>;
    std::function<void(QObject *context, DesktopShortcutFound)> findDesktopShortcut;
    // The desktop's calendar service, made at the calendar's first read; null:
    // the calendar files alone.
    std::function<std::unique_ptr<CalendarService>()> makeCalendars;
    // What the media players play; null: nothing ever plays.
    std::function<std::unique_ptr<NowPlayingSource>(const Clock &)> makeNowPlaying;
    // How long one idle minute lasts; only tests shorten it.
    std::chrono::milliseconds idleMinute = std::chrono::minutes(1);
    // The forecast service; only tests point it at a server on this machine.
    QString weatherBase;
    // The lyrics service; only tests point it at a server on this machine.
    QString lyricsBase;

    // Probes the running desktop.
    static PlatformServices probe();
};
