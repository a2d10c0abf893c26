#pragma once

#include "Platform/BatterySource.h"

#include <QDateTime>

#include <chrono>
#include <optional>

class Defaults;

// The desk display's decisions, free of windows and timers.
struct DisplayRules
{
    static constexpr std::chrono::seconds ControlsFor{3};
    static constexpr std::chrono::seconds PointerGrace{10};
    static constexpr qreal PointerSlack = 4;
    static constexpr std::chrono::milliseconds FocusFirstCheck{500};
    static constexpr std::chrono::milliseconds FocusCheckEvery{250};
    static constexpr std::chrono::seconds InputBeforeResign{2};
    static constexpr std::chrono::seconds WatchOnMains{300};
    static constexpr std::chrono::seconds WatchOnBattery{60};
    static constexpr std::chrono::seconds BatteryGrace{60};
    static constexpr std::chrono::seconds BatteryLimit{1800};
    static constexpr int LowBatteryPercent = 20;
    static constexpr qint64 DefaultLockOnReturnMinutes = 5;

    enum class PointerAction { ShowControls, Close };
    // A display that opened by itself closes when the user comes back and
    // moves the pointer in its first seconds; a nudge only shows controls.
    static PointerAction pointerMoved(bool startedByIdle, double secondsShown, qreal distance);

    enum class KeyAction { PreviousFace, NextFace, NextLook, PreviousLook, Close };
    static KeyAction keyPressed(int qtKey);

    // "displayOffHours" as whole hours: 4 when absent or not a whole number.
    static qint64 offHours(const Defaults &defaults);
    // None when the display has no time limit.
    static std::optional<QDateTime> endTime(qint64 offHours, const QDateTime &shownAt);

    struct Watch
    {
        bool end = false;
        std::optional<QDateTime> batterySince;
        std::chrono::seconds sleep{0};

        friend bool operator==(const Watch &, const Watch &) = default;
    };
    // One pass of the hours and battery watch.
    static Watch watch(const QDateTime &now,
                       const std::optional<QDateTime> &endTime,
                       const std::optional<BatterySource::Reading> &battery,
                       const std::optional<QDateTime> &batterySince,
                       bool alsoOnBattery);

    // Whether a display ended with no locking choice locks the screen, from
    // "lockOnReturnMinutes" (none when nothing is stored).
    static bool locksOnReturn(std::optional<qint64> storedMinutes, double secondsShown);

    enum class FocusCheck { Wait, Stop, DismissWithoutLock, Dismiss };
    // One look while another window holds the focus: the merged idle time
    // stands for the last key or click.
    static FocusCheck focusCheck(bool displayStillShows,
                                 bool applicationActive,
                                 bool screenLocked,
                                 double idleSeconds,
                                 double secondsSinceStolen);
};
