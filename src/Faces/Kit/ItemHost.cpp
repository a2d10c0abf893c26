/*
 * Shows one item and turns its answers about redrawing into timer settings. Changes to the item or
 * environment, and both timer signals, request a repaint and then call schedule(), which asks the
 * item again, so the cycle lasts as long as the item wants it. Painting uses the environment at
 * the clock's current moment.
 */
#include "Faces/Kit/ItemHost.h"

#include "Core/Time/Clock.h"
#include "Faces/Kit/ItemHostAccessible.h"
#include "Faces/Kit/PainterItem.h"
#include "Faces/Kit/RedrawTimer.h"

#include <QPaintEvent>
#include <QPainter>

ItemHost::ItemHost(Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_timer(new RedrawTimer(clock, this))
{
    connect(m_timer, &RedrawTimer::boundaryDue, this, &ItemHost::onTick);
    connect(m_timer, &RedrawTimer::frameDue, this, &ItemHost::onFrame);
    // The widget owns the notice as its parent. The lambda looks the item up at each call, so it
    // follows setItem().
    new NameNotice(*this, [this] { return ItemHostAccessible::itemName(*this); });
}

ItemHost::~ItemHost() = default;

void ItemHost::setItem(std::unique_ptr<PainterItem> item)
{
    // The previous item is destroyed here, so pointers obtained from item() go stale.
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

Redraw ItemHost::scheduled() const
{
    return m_timer->scheduled();
}

int ItemHost::frameIntervalMs() const
{
    return RedrawTimer::frameIntervalMs(screen());
}

void ItemHost::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Items see a part repainted in the painter's clip.
    if (event->region() != QRegion(rect()))
        painter.setClipRegion(event->region());
    if (m_item)
        m_item->paint(painter, rect(), m_env.at(m_clock.now()));
}

// An item set while hidden gets its timers here, as schedule() settles on Never until the host is
// visible.
void ItemHost::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    schedule();
}

void ItemHost::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

void ItemHost::onTick()
{
    update();
    // The item may have finished its animation or changed its pace.
    schedule();
}

void ItemHost::onFrame()
{
    const QRectF bounds(rect());
    const QRectF dirty = m_item ? m_item->frameDirtyRect(bounds, m_env.at(m_clock.now()))
                                      .intersected(bounds)
                                : bounds;
    // The part is rounded outwards and widened by a pixel: 10.4 to 20.6 becomes 10 to 21, then 9
    // to 22.
    if (dirty == bounds)
        update();
    else
        update(dirty.toAlignedRect().adjusted(-1, -1, 1, 1));
    schedule();
}

void ItemHost::schedule()
{
    // The host's own environment: `now` there means a fixed moment, which never moves.
    const Redraw next = m_item && isVisible() ? m_item->nextRedraw(m_env) : Redraw::Never;
    // NextFrame implies an item, so m_item needs no check. The hold depends on the current moment,
    // unlike nextRedraw() above.
    const std::chrono::milliseconds hold = next == Redraw::NextFrame
                                               ? m_item->frameHold(QRectF(rect()),
                                                                   devicePixelRatioF(),
                                                                   m_env.at(m_clock.now()))
                                               : std::chrono::milliseconds(0);
    m_timer->schedule(next, screen(), hold);
}
