/*
 * Combines visibility, reduced motion and power readings into one playing state. Both setters and
 * the watcher's changed() lead to update(), which first joins or leaves the watcher and then
 * signals only when the answer flips.
 */
#include "Faces/Backdrops/BackdropMotion.h"

#include "Faces/Backdrops/BackdropPower.h"

BackdropMotion::BackdropMotion(BackdropPower &power, QObject *parent)
    : QObject(parent)
    , m_power(power)
{
    connect(&m_power, &BackdropPower::changed, this, &BackdropMotion::update);
    // Signals from this first pass come before anyone can connect, so owners read isPlaying() once
    // themselves.
    update();
}

BackdropMotion::~BackdropMotion()
{
    if (m_following)
        m_power.stop();
}

bool BackdropMotion::isStopped(bool visible,
                               bool reduceMotion,
                               bool lowPower,
                               const std::optional<BatterySource::Reading> &battery)
{
    // The limit is inclusive: 20 percent off AC stops motion, 21 does not. A missing reading never
    // counts as low.
    const bool lowBattery = battery && !battery->onAC && battery->percent <= LowBatteryPercent;
    return !visible || reduceMotion || lowPower || lowBattery;
}

void BackdropMotion::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    update();
}

void BackdropMotion::setReduceMotion(bool reduceMotion)
{
    if (m_reduceMotion == reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    update();
}

void BackdropMotion::update()
{
    const bool follow = m_visible && !m_reduceMotion;
    if (follow != m_following) {
        // Set before start(), so the nested update() skips this block instead of starting twice.
        m_following = follow;
        // start() refreshes, which re-enters update() through changed().
        if (follow)
            m_power.start();
        else
            m_power.stop();
    }
    const bool playing = !isStopped(m_visible,
                                    m_reduceMotion,
                                    m_power.lowPower(),
                                    m_power.battery());
    if (playing == m_playing)
        return;
    m_playing = playing;
    emit playingChanged(playing);
}
