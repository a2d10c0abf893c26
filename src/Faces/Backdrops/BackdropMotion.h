#pragma once

#include "Platform/BatterySource.h"

#include <QObject>

#include <optional>

class BackdropPower;

// Whether a moving backdrop may move now. While it is visible and motion is
// allowed it follows the power watcher, so the watcher runs only while some
// backdrop could move.
class BackdropMotion final : public QObject
{
    Q_OBJECT

public:
    static constexpr int LowBatteryPercent = 20;

    // The power watcher is not owned and outlives this object.
    explicit BackdropMotion(BackdropPower &power, QObject *parent = nullptr);
    ~BackdropMotion() override;

    // The motion rule itself.
    static bool isStopped(bool visible,
                          bool reduceMotion,
                          bool lowPower,
                          const std::optional<BatterySource::Reading> &battery);

    void setVisible(bool visible);
    void setReduceMotion(bool reduceMotion);
    bool isVisible() const { return m_visible; }
    bool reducesMotion() const { return m_reduceMotion; }
    bool isPlaying() const { return m_playing; }

signals:
    void playingChanged(bool playing);

private:
    void update();

    BackdropPower &m_power;
    bool m_visible = true;
    bool m_reduceMotion = false;
    bool m_following = false;
    bool m_playing = false;
};
