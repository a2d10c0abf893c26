/*
 * Runs the lid pose only while lid start is switched on and the display is hidden. Setting changes
 * and setDisplayShowing both lead to update, which compares what is wanted with m_threshold: the
 * value the pose was last started with from here, or empty when it was not.
 */
#include "Platform/LidTrigger.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Platform/LidPose.h"

LidTrigger::LidTrigger(Defaults &defaults,
                       LidPose &pose,
                       std::function<void()> tiltedBack,
                       QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_pose(pose)
{
    m_pose.onTiltBack = std::move(tiltedBack);
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == SettingKey::lidStart || key == SettingKey::lidThreshold)
            update();
    });
    update();
}

void LidTrigger::setDisplayShowing(bool showing)
{
    m_displayShowing = showing;
    update();
}

void LidTrigger::update()
{
    // Without the sensor the lid options are ignored altogether.
    if (!m_pose.isProbed())
        return;
    const bool wanted = m_defaults.boolValue(SettingKey::lidStart);
    if (!wanted || m_displayShowing) {
        if (m_threshold) {
            m_pose.stop();
            m_threshold.reset();
        }
        return;
    }
    const double threshold = m_defaults.doubleValue(SettingKey::lidThreshold);
    // Restarting for the same threshold would clear the angle and the tilt gathered so far. An
    // empty m_threshold equals no number, so a first start goes on.
    if (m_threshold == threshold)
        return;
    m_pose.stop();
    m_pose.start(threshold);
    m_threshold = threshold;
}
