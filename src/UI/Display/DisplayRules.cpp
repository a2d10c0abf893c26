/*
 * Decides what input, time, battery and a lost focus mean for the display, working from the
 * arguments alone: the caller reads clocks and devices and carries out the answer. offHours reads
 * the setting, endTime turns it into a moment, and watch weighs that moment against the battery.
 * State that must last between passes goes back to the caller in the result.
 */
#include "UI/Display/DisplayRules.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

#include <QtMath>

#include <cmath>

using namespace std::chrono;

DisplayRules::PointerAction DisplayRules::pointerMoved(bool startedByIdle,
                                                       double secondsShown,
                                                       qreal distance)
{
    // Only a display opened by idle can close here, and only early on; a movement shorter than
    // PointerSlack just shows the controls.
    if (startedByIdle && secondsShown < double(PointerGrace.count()) && distance >= PointerSlack)
        return PointerAction::Close;
    return PointerAction::ShowControls;
}

DisplayRules::KeyAction DisplayRules::keyPressed(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Left:
        return KeyAction::PreviousFace;
    case Qt::Key_Right:
        return KeyAction::NextFace;
    case Qt::Key_Down:
        return KeyAction::NextLook;
    case Qt::Key_Up:
        return KeyAction::PreviousLook;
    default:
        // Any key without a case above closes the display, so a new shortcut needs its own case.
        return KeyAction::Close;
    }
}

qint64 DisplayRules::offHours(const Defaults &defaults)
{
    // Hand-edited files may hold the hours as text.
    if (const std::optional<QString> text = defaults.storedString(SettingKey::displayOffHours)) {
        // " 8 " is trimmed and gives 8; text that is no whole number falls through to the integer
        // read below.
        bool ok = false;
        const qint64 hours = text->trimmed().toLongLong(&ok);
        if (ok)
            return hours;
    }
    return defaults.integer(SettingKey::displayOffHours);
}

std::optional<QDateTime> DisplayRules::endTime(qint64 offHours, const QDateTime &shownAt)
{
    // Zero or negative hours mean no end; 8 hours end 28800 seconds after shownAt.
    if (offHours < 1)
        return std::nullopt;
    return shownAt.addSecs(offHours * 3600);
}

DisplayRules::Watch DisplayRules::watch(const QDateTime &now,
                                        const std::optional<QDateTime> &endTime,
                                        const std::optional<BatterySource::Reading> &battery,
                                        const std::optional<QDateTime> &batterySince,
                                        bool alsoOnBattery)
{
    Watch result;
    if (endTime && *endTime <= now) {
        result.end = true;
        return result;
    }

    const bool onBattery = battery && !battery->onAC;
    // The count begins at the first pass that sees the battery in use. On mains, or with no
    // reading, it stays empty, so unplugging again starts from zero.
    if (onBattery)
        result.batterySince = batterySince.value_or(now);
    const double secondsOnBattery = result.batterySince
                                        ? double(result.batterySince->msecsTo(now)) / 1000.0
                                        : 0.0;
    // batterySince is set only when battery holds a reading, so battery->percent can be read here.
    // Even a low charge waits for BatteryGrace; alsoOnBattery lifts only BatteryLimit.
    if (result.batterySince && secondsOnBattery >= double(BatteryGrace.count())
        && (battery->percent <= LowBatteryPercent
            || (!alsoOnBattery && secondsOnBattery >= double(BatteryLimit.count())))) {
        result.end = true;
        return result;
    }

    seconds untilEnd = WatchOnMains;
    // Rounded up so that the next pass does not fall just short of the end: 1500 ms left gives 2
    // s.
    if (endTime)
        untilEnd = seconds(qMax<qint64>(1, qCeil(double(now.msecsTo(*endTime)) / 1000.0)));
    result.sleep = std::min(untilEnd, onBattery ? WatchOnBattery : WatchOnMains);
    return result;
}

bool DisplayRules::locksOnReturn(std::optional<qint64> storedMinutes, double secondsShown)
{
    // The default applies only when nothing is stored. A stored 0 turns locking off, and a stored
    // 5 locks from 300 seconds on.
    const qint64 minutes = storedMinutes.value_or(DefaultLockOnReturnMinutes);
    if (minutes < 1)
        return false;
    return secondsShown >= double(minutes) * 60.0;
}

DisplayRules::FocusCheck DisplayRules::focusCheck(bool displayStillShows,
                                                  bool applicationActive,
                                                  bool screenLocked,
                                                  double idleSeconds,
                                                  double secondsSinceStolen)
{
    if (!displayStillShows || applicationActive)
        return FocusCheck::Stop;
    if (screenLocked)
        return FocusCheck::DismissWithoutLock;
    // An idle time shorter than the time since the loss means input came after it: idle 3 s and
    // stolen 10 s ago dismisses, idle 12 s waits.
    if (idleSeconds < secondsSinceStolen)
        return FocusCheck::Dismiss;
    return FocusCheck::Wait;
}
