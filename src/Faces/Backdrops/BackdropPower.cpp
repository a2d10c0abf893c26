/*
 * Counts followers and listens to the power state only from the first start() to the matching last
 * stop(). Each notification runs refresh(), which re-reads both sources and emits changed() at
 * most once for the two.
 */
#include "Faces/Backdrops/BackdropPower.h"

#include "Platform/PowerState.h"

BackdropPower::BackdropPower(const BatterySource &battery, PowerState &state, QObject *parent)
    : QObject(parent)
    , m_source(battery)
    , m_state(state)
{}

BackdropPower::~BackdropPower()
{
    if (m_followers > 0)
        m_state.setWatching(false);
}

void BackdropPower::start()
{
    // Later followers share the values already held, without another refresh.
    if (++m_followers != 1)
        return;
    m_connections = {
        connect(&m_state, &PowerState::lowPowerModeChanged, this, &BackdropPower::refresh),
        connect(&m_state, &PowerState::powerSourceChanged, this, &BackdropPower::refresh),
    };
    m_state.setWatching(true);
    refresh();
}

void BackdropPower::stop()
{
    // A surplus stop() leaves the count at zero instead of making it negative.
    if (m_followers == 0 || --m_followers > 0)
        return;
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_state.setWatching(false);
    if (!std::exchange(m_lowPower, true))
        emit changed();
}

void BackdropPower::refresh()
{
    // Without followers a refresh must not overwrite the low power state that stop() left.
    if (m_followers == 0)
        return;
    bool changedAny = false;
    if (const bool low = m_state.isLowPowerMode(); low != m_lowPower) {
        m_lowPower = low;
        changedAny = true;
    }
    if (const auto reading = m_source.read(); reading != m_battery) {
        m_battery = reading;
        changedAny = true;
    }
    if (changedAny)
        emit changed();
}
