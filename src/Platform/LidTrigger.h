#pragma once

#include <QObject>

#include <functional>
#include <optional>

class Defaults;
class LidPose;

// Runs the lid pose only while "lidStart" is on and no display shows, with the
// "lidThreshold" of the moment, and hands each tilt back to the owner.
class LidTrigger final : public QObject
{
    Q_OBJECT

public:
    // Both are borrowed and outlive the trigger.
    LidTrigger(Defaults &defaults,
               LidPose &pose,
               std::function<void()> tiltedBack,
               QObject *parent = nullptr);

    // Call on every opening and closing of the display.
    void setDisplayShowing(bool showing);
    // The threshold the pose runs with; none while it is stopped.
    std::optional<double> runningThreshold() const { return m_threshold; }

private:
    void update();

    Defaults &m_defaults;
    LidPose &m_pose;
    bool m_displayShowing = false;
    std::optional<double> m_threshold;
};
