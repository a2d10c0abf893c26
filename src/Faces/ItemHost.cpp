/*
 * Hosts one painter item in a widget and repaints it at the pace the item asks for. A new item or
 * environment, a show and each timer tick lead to schedule(), which asks the item for its next
 * redraw and runs the frame timer, the boundary timer or neither. Painting fills in the clock's
 * time, while scheduling passes the environment as it stands. Hiding stops both timers.
 */
#include "Faces/ItemHost.h"

#include "Core/BoundaryTimer.h"
#include "Core/Clock.h"
#include "Faces/PainterItem.h"

#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cmath>

ItemHost::ItemHost(Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_boundary(new BoundaryTimer(clock, BoundaryTimer::Unit::Minute, this))
    , m_frame(new QTimer(this))
{
    m_frame->setTimerType(Qt::PreciseTimer);
    connect(m_boundary, &BoundaryTimer::boundary, this, &ItemHost::onTick);
    connect(m_frame, &QTimer::timeout, this, &ItemHost::onTick);
}

ItemHost::~ItemHost() = default;

void ItemHost::setItem(std::unique_ptr<PainterItem> item)
{
    m_item = std::move(item);
    itemChanged();
}

void ItemHost::setEnvironment(const Environment &env)
{
    if (m_env == env)
        return;
    m_env = env;
    itemChanged();
}

void ItemHost::itemChanged()
{
    update();
    schedule();
}

int ItemHost::frameIntervalMs() const
{
    const QScreen *display = screen();
    // Without a screen or a usable rate, 60 Hz is assumed: 1000 / 60 rounds to 17 ms. A 144 Hz
    // screen gives 7 ms.
    const qreal rate = display && display->refreshRate() > 1 ? display->refreshRate() : 60.0;
    return qMax(1, int(std::lround(1000.0 / rate)));
}

void ItemHost::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_item)
        m_item->paint(painter, rect(), m_env.at(m_clock.now()));
}

void ItemHost::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    schedule();
}

void ItemHost::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    stopTimers();
}

void ItemHost::onTick()
{
    update();
    // The item may have finished its animation or changed its pace.
    schedule();
}

void ItemHost::schedule()
{
    // The host's own environment: `now` there means a fixed moment, which never moves.
    const Redraw next = m_item && isVisible() ? m_item->nextRedraw(m_env) : Redraw::Never;
    // Read before m_scheduled is overwritten, since the cases below compare the old pace with the
    // new one.
    const bool wasFrame = m_scheduled == Redraw::NextFrame;
    const bool wasBoundary = m_scheduled == Redraw::NextSecond || m_scheduled == Redraw::NextMinute;
    m_scheduled = next;

    switch (next) {
    case Redraw::Never:
        stopTimers();
        break;
    case Redraw::NextFrame:
        m_boundary->stop();
        m_frame->setInterval(frameIntervalMs());
        if (!wasFrame || !m_frame->isActive())
            m_frame->start();
        break;
    case Redraw::NextSecond:
    case Redraw::NextMinute: {
        m_frame->stop();
        const auto unit = next == Redraw::NextSecond ? BoundaryTimer::Unit::Second
                                                     : BoundaryTimer::Unit::Minute;
        // A running boundary timer keeps its wall-clock target; restarting
        // it on every tick would only measure the same boundary again.
        if (!wasBoundary || !m_boundary->isActive() || m_boundary->unit() != unit) {
            // Also reached when the pace moves between seconds and minutes, where the running
            // timer aims at the wrong boundary.
            m_boundary->setUnit(unit);
            m_boundary->start();
        }
        break;
    }
    }
}

void ItemHost::stopTimers()
{
    m_frame->stop();
    m_boundary->stop();
    // With the pace forgotten, the next schedule() starts its timer afresh.
    m_scheduled = Redraw::Never;
}
