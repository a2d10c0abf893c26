#include "Core/Time/BoundaryTimer.h"

#include "Core/Time/Clock.h"

#include <QSet>
#include <QTimeZone>
#include <QTimer>

// Timers live on the main thread, like the resume watcher that calls them.
static QSet<BoundaryTimer *> s_timers;

BoundaryTimer::BoundaryTimer(Clock &clock, Unit unit, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_unit(unit)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &BoundaryTimer::onTimeout);
    s_timers.insert(this);
}

BoundaryTimer::~BoundaryTimer()
{
    s_timers.remove(this);
}

void BoundaryTimer::rearmAll()
{
    for (BoundaryTimer *timer : std::as_const(s_timers))
        timer->rearm();
}

void BoundaryTimer::setUnit(Unit unit)
{
    if (m_unit == unit)
        return;
    m_unit = unit;
    if (isActive())
        schedule();
}

void BoundaryTimer::start()
{
    schedule();
}

void BoundaryTimer::stop()
{
    m_timer->stop();
    m_target = {};
}

bool BoundaryTimer::isActive() const
{
    return m_timer->isActive();
}

void BoundaryTimer::rearm()
{
    if (!isActive())
        return;
    // A turn that passed while the machine slept is reported at once.
    const bool passed = m_target.isValid() && m_clock.now() >= m_target;
    schedule();
    if (passed)
        emit boundary();
}

QDateTime BoundaryTimer::nextBoundary(const QDateTime &moment, Unit unit)
{
    const qint64 step = unit == Unit::Second ? 1000 : 60'000;
    const qint64 ms = moment.toMSecsSinceEpoch();
    // Floor division, so moments before 1970 round the same way.
    const qint64 floored = ms >= 0 ? ms / step * step : -((-ms + step - 1) / step) * step;
    return QDateTime::fromMSecsSinceEpoch(floored + step, moment.timeZone());
}

void BoundaryTimer::onTimeout()
{
    // A timer may wake a little early against the wall clock; firing then
    // would report the same turn twice.
    if (m_target.isValid() && m_clock.now() < m_target) {
        m_timer->start(int(qMax<qint64>(1, m_clock.now().msecsTo(m_target))));
        return;
    }
    schedule();
    emit boundary();
}

void BoundaryTimer::schedule()
{
    const QDateTime now = m_clock.now();
    m_target = nextBoundary(now, m_unit);
    m_timer->start(int(qMax<qint64>(1, now.msecsTo(m_target))));
}
