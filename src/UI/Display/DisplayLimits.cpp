/*
 * Runs the watch as a loop: start makes the first pass, each pass asks DisplayRules::watch whether
 * to end, and if not sleeps for the time it names before the next.
 */
#include "UI/Display/DisplayLimits.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Time/Clock.h"
#include "Core/Time/ContinuousSleep.h"
#include "Platform/BatterySource.h"
#include "UI/Display/DisplayRules.h"

using namespace std::chrono;

DisplayLimits::DisplayLimits(const Defaults &defaults,
                             const BatterySource &battery,
                             const Clock &clock,
                             QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_battery(battery)
    , m_clock(clock)
    , m_sleep(new ContinuousSleep(this))
{
    connect(m_sleep, &ContinuousSleep::elapsed, this, &DisplayLimits::check);
}

void DisplayLimits::start(const QDateTime &shownAt)
{
    m_shownAt = shownAt;
    // Time spent on battery before this display opened does not count against it.
    m_batterySince.reset();
    m_watching = true;
    check();
}

void DisplayLimits::stop()
{
    m_watching = false;
    m_batterySince.reset();
    m_sleep->stop();
}

void DisplayLimits::check()
{
    if (!m_watching)
        return;
    const DisplayRules::Watch watch
        = DisplayRules::watch(m_clock.now(),
                              DisplayRules::endTime(DisplayRules::offHours(m_defaults), m_shownAt),
                              m_battery.read(),
                              m_batterySince,
                              m_defaults.boolValue(SettingKey::alsoOnBattery));
    if (watch.end) {
        // Stopping first means that a slot of reached sees isWatching() false, and that a start
        // made from it is not undone here.
        stop();
        emit reached();
        return;
    }
    // Handed back on the next pass, so the battery count keeps its beginning; empty while on
    // mains.
    m_batterySince = watch.batterySince;
    m_sleep->start(duration_cast<milliseconds>(watch.sleep));
}
