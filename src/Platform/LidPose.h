#pragma once

#include "Core/Triggers/LidTilt.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class LidSensor;
class QTimer;

// Watches the lid angle four times a second while started and calls
// onTiltBack each time the lid rises past the threshold.
class LidPose final : public QObject
{
    Q_OBJECT

public:
    static constexpr int PollMilliseconds = 250;

    // The kernel's sensor.
    explicit LidPose(QObject *parent = nullptr);
    LidPose(std::unique_ptr<LidSensor> sensor, QObject *parent = nullptr);
    ~LidPose() override;

    // Whether this machine's sensor could be opened and read once; asked
    // once per process. False hides every lid option.
    static bool probed();
    // The same for this pose's sensor.
    bool isProbed() const { return m_probed; }

    std::optional<double> angle() const { return m_angle; }
    bool isRunning() const;
    const LidTilt &tilt() const { return m_tilt; }

    void start(double threshold);
    void stop();
    // One reading; the timer calls it.
    void poll();

    std::function<void()> onTiltBack;

signals:
    void angleChanged();

private:
    static bool probe(LidSensor &sensor);
    void setAngle(std::optional<double> angle);

    std::unique_ptr<LidSensor> m_sensor;
    bool m_probed = false;
    bool m_open = false;
    QTimer *m_timer = nullptr;
    LidTilt m_tilt;
    std::optional<double> m_angle;
};
