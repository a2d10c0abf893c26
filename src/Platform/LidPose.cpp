/*
 * Polls a lid sensor on a timer and feeds each reading to a LidTilt, whose answer decides when
 * onTiltBack is called. The sensor is tried out at construction, and start does nothing if that
 * failed. Opening is left to poll, which closes the sensor after a failed reading and so looks for
 * it again on the next tick.
 */
#include "Platform/LidPose.h"

#include "Platform/Linux/IioLidSensor.h"

#include <QTimer>

static constexpr double s_highestAngle = 180;

LidPose::LidPose(QObject *parent)
    : QObject(parent)
    , m_sensor(std::make_unique<IioLidSensor>())
    , m_probed(probed())
{}

LidPose::LidPose(std::unique_ptr<LidSensor> sensor, QObject *parent)
    : QObject(parent)
    , m_sensor(std::move(sensor))
    , m_probed(probe(*m_sensor))
{}

LidPose::~LidPose()
{
    stop();
}

static std::optional<double> valid(std::optional<double> angle)
{
    // Both ends count: 0 and 180 pass, while -1 and 181 become none and are handled like a failed
    // read.
    if (!angle || *angle < 0 || *angle > s_highestAngle)
        return std::nullopt;
    return angle;
}

bool LidPose::probe(LidSensor &sensor)
{
    if (!sensor.open())
        return false;
    const bool readable = valid(sensor.read()).has_value();
    sensor.close();
    return readable;
}

bool LidPose::probed()
{
    static const bool found = [] {
        IioLidSensor sensor;
        return probe(sensor);
    }();
    return found;
}

bool LidPose::isRunning() const
{
    return m_timer && m_timer->isActive();
}

void LidPose::start(double threshold)
{
    stop();
    if (!m_probed)
        return;
    // A new LidTilt, so readings from before this start do not count toward the new threshold.
    m_tilt = LidTilt{threshold};
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(PollMilliseconds);
        // A tenth of a second either way is fine: coarse timers may be batched.
        m_timer->setTimerType(Qt::CoarseTimer);
        // Connected only when the timer is created; doing it on every start would add one more
        // poll per tick each time.
        connect(m_timer, &QTimer::timeout, this, &LidPose::poll);
    }
    m_timer->start();
    // Show the angle at once rather than a quarter of a second later.
    poll();
}

void LidPose::stop()
{
    if (m_timer)
        m_timer->stop();
    if (m_open) {
        m_sensor->close();
        m_open = false;
    }
    setAngle(std::nullopt);
}

void LidPose::poll()
{
    if (!m_open)
        m_open = m_sensor->open();
    std::optional<double> reading;
    if (m_open) {
        reading = valid(m_sensor->read());
        if (!reading) {
            // Find and open it afresh on the next tick.
            m_sensor->close();
            m_open = false;
        }
    }
    setAngle(reading);
    // Called last, with the new angle already stored, because the callback may stop this pose.
    if (m_tilt.feed(reading) && onTiltBack)
        onTiltBack();
}

void LidPose::setAngle(std::optional<double> angle)
{
    if (angle == m_angle)
        return;
    m_angle = angle;
    emit angleChanged();
}
