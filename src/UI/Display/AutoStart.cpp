/*
 * Opens the display by itself once the user has been idle long enough. A coarse timer calls
 * tick(), which measures the idle time, lets decide() judge it and shows the display on the chosen
 * screen. The armed flag carries over from tick to tick: activity sets it, and a start or a
 * showing display clears it, so one idle stretch opens the display at most once. Without an idle
 * source the timer does not run.
 */
#include "UI/Display/AutoStart.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Time/Clock.h"
#include "Platform/AwakeState.h"
#include "Platform/BatterySource.h"
#include "Platform/IdleTime.h"
#include "Platform/ScreenLock.h"
#include "Platform/ScreenPower.h"
#include "UI/Display/DisplayController.h"

#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcAutoStart, "velmarch.autostart", QtInfoMsg)

using namespace std::chrono;

// Takes all its input as arguments and returns the next armed flag with the verdict. With a
// threshold of 300 seconds, 200 idle seconds arm it; at 310 it shows and disarms, and after the
// display closes it stays disarmed until the idle time drops below 300 again.
AutoStart::Outcome AutoStart::decide(const Check &check,
                                     bool armed,
                                     const std::function<Conditions()> &gather)
{
    if (check.showing)
        return {false, false};
    if (check.idleSeconds < check.thresholdSeconds)
        return {true, false};
    // A pause or a failed condition leaves the flag as it was, so a later tick in the same idle
    // stretch can still start the display.
    if (!armed || check.paused)
        return {armed, false};
    const Conditions c = gather();
    if (!c.autoStart || !(c.alsoOnBattery || c.onCharger) || c.keptAwake || c.screenOff)
        return {armed, false};
    return {false, true};
}

qint64 AutoStart::idleMinutes(const Defaults &defaults)
{
    // Nothing writes less than a minute; a zero period would spin.
    return qMax<qint64>(1, defaults.integer(SettingKey::idleMinutes));
}

// Half the threshold, but no more than the cap, which shrinks along with the minute. With a minute
// of 60000 ms, one idle minute gives a half of 30000 ms; with a minute of 1 ms the half rounds
// down to 0 and is raised to 1.
milliseconds AutoStart::period(qint64 idleMinutes, milliseconds minute)
{
    const milliseconds half(minute.count() * qMax<qint64>(1, idleMinutes) / 2);
    const milliseconds cap(minute.count() * MaxPeriod.count() / 60);
    return std::max(milliseconds(1), std::min(half, cap));
}

AutoStart::AutoStart(DisplayController &display,
                     Defaults &defaults,
                     Services services,
                     SecondsSinceBreak secondsSinceBreak,
                     const Clock &clock,
                     milliseconds minute,
                     QObject *parent)
    : QObject(parent)
    , m_display(display)
    , m_defaults(defaults)
    , m_services(services)
    , m_secondsSinceBreak(std::move(secondsSinceBreak))
    , m_clock(clock)
    , m_minute(minute)
    , m_timer(new QTimer(this))
{
    // Read once: a later change moves the threshold, not the period.
    m_timer->setInterval(period(idleMinutes(m_defaults), m_minute));
    m_timer->setTimerType(Qt::CoarseTimer);
    connect(m_timer, &QTimer::timeout, this, &AutoStart::tick);
    if (m_services.idle) {
        m_timer->start();
        // Someone idle long enough at launch gets the display at once, not a
        // period later.
        QTimer::singleShot(0, this, &AutoStart::tick);
    } else
        qCInfo(lcAutoStart)
            << "No idle time from the desktop: the display will not open by itself.";
}

milliseconds AutoStart::interval() const
{
    return m_timer->intervalAsDuration();
}

// The setting holds seconds since the epoch, hence the division; a moment already reached no
// longer pauses.
bool AutoStart::isPaused(const QDateTime &now) const
{
    return m_defaults.doubleValue(SettingKey::pausedUntil)
           > double(now.toMSecsSinceEpoch()) / 1000.0;
}

void AutoStart::tick()
{
    if (!m_services.idle)
        return;
    Check check;
    check.showing = m_display.window() != nullptr;
    // A showing display decides alone: nothing else is read.
    if (!check.showing) {
        const QDateTime now = m_clock.now();
        check.idleSeconds = ::idleSeconds(m_services.idle);
        // The shortest of the spans wins, so the end of a break or of the welcome counts like user
        // input. With 900 seconds idle and the welcome closed 40 seconds ago, the result is 40.
        if (m_secondsSinceBreak)
            check.idleSeconds = std::min(check.idleSeconds, m_secondsSinceBreak(now));
        // Zero lies below any threshold, so an open welcome holds the display back and also arms
        // the next start.
        if (m_welcomeOpen)
            check.idleSeconds = 0;
        else if (m_welcomeClosed)
            check.idleSeconds = std::min(check.idleSeconds,
                                         double(m_welcomeClosed->msecsTo(now)) / 1000.0);
        check.thresholdSeconds = double(idleMinutes(m_defaults)) * double(m_minute.count())
                                 / 1000.0;
        check.paused = isPaused(now);
    }
    // From the settings to the platform: the first condition that fails
    // leaves the costlier ones unread.
    const Outcome outcome = decide(check, m_armed, [this] {
        Conditions c;
        c.autoStart = m_defaults.boolValue(SettingKey::autoStart);
        if (!c.autoStart)
            return c;
        c.alsoOnBattery = m_defaults.boolValue(SettingKey::alsoOnBattery);
        if (!c.alsoOnBattery) {
            c.onCharger = onCharger();
            if (!c.onCharger)
                return c;
        }
        c.keptAwake = displayKeptAwake();
        if (c.keptAwake)
            return c;
        c.screenOff = screenOff(DisplayController::targetScreen(m_defaults));
        return c;
    });
    // Stored whether or not the display opens, since most ticks only change or keep the flag.
    m_armed = outcome.armed;
    if (!outcome.show)
        return;

    qCInfo(lcAutoStart) << "idle start";
    // A permanent screen goes first; the ordinary target is used only when there is none.
    if (QScreen *permanent = DisplayController::permanentScreen(m_defaults))
        m_display.show(permanent,
                       DisplayController::Kind::Permanent,
                       DisplayController::Start::ByUser);
    else if (QScreen *target = DisplayController::targetScreen(m_defaults))
        m_display.show(target, DisplayController::Kind::Ordinary, DisplayController::Start::ByIdle);
}

void AutoStart::setWelcomeOpen(bool open)
{
    // Only a real change counts: a repeated close must not move the closing time, which would
    // restart the idle count.
    if (m_welcomeOpen == open)
        return;
    m_welcomeOpen = open;
    if (!open)
        m_welcomeClosed = m_clock.now();
}

// Leaves out the idle time, the armed flag, the auto-start setting and the charger; what remains
// is whether a start would be wanted or seen at this moment.
bool AutoStart::mayStartNow() const
{
    return !isPaused(m_clock.now()) && !m_display.window() && !displayKeptAwake()
           && !screenOff(DisplayController::targetScreen(m_defaults));
}

bool AutoStart::onCharger() const
{
    // No reading counts as being on the charger, so a machine that reports no battery is not held
    // back.
    const std::optional<BatterySource::Reading> reading = m_services.battery.read();
    return !reading || reading->onAC;
}

bool AutoStart::displayKeptAwake() const
{
    return m_services.awake.displayKeptAwakeByOthers();
}

bool AutoStart::screenOff(QScreen *screen) const
{
    // A null screen counts as off, which stops a start with no target and keeps name() from being
    // called on null. The power service is optional and is skipped when absent.
    return !screen || m_services.lock.isLocked()
           || (m_services.power && m_services.power->isAsleep(screen->name()))
           || m_services.awake.screenSaverActive();
}
