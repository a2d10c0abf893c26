#include "UI/DisplayStandIn.h"

#include "Core/BoundaryTimer.h"
#include "Core/ClockOptions.h"
#include "Core/Defaults.h"
#include "Core/FaceStore.h"
#include "Core/Theme.h"

#include <QPaintEvent>
#include <QPainter>

DisplayStandIn::DisplayStandIn(FaceStore &store, Defaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_defaults(defaults)
    , m_timer(new BoundaryTimer(m_clock, BoundaryTimer::Unit::Minute, this))
{
    // The item paints every pixel: nothing behind it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_timer, &BoundaryTimer::boundary, this, [this] {
        update(m_item.timeRect(rect()).toAlignedRect());
    });
    connect(&m_store, &FaceStore::changed, this, &DisplayStandIn::refresh);
    connect(&m_defaults, &Defaults::defaultsChanged, this, &DisplayStandIn::refresh);
    refresh();
}

void DisplayStandIn::refresh()
{
    const Face face = m_store.currentFace();
    const StandInFaceItem::State state{title(face),
                                       face == Face::DigitalClock,
                                       ClockOptions::read(m_defaults).seconds};
    Environment env = m_env;
    env.theme = Theme::effective(m_defaults.string(QStringLiteral("theme")),
                                 m_defaults.string(QStringLiteral("customAccent")),
                                 false);
    // setState() stands first so that it runs even when the environment changed as well; the other
    // way round, || would skip it and the item would keep its old state.
    const bool changed = m_item.setState(state) || env != m_env;
    m_env = env;
    if (changed) {
        update();
        schedule();
    }
}

void DisplayStandIn::schedule()
{
    const Redraw next = isVisible() ? m_item.nextRedraw(m_env) : Redraw::Never;
    if (next == Redraw::Never) {
        m_timer->stop();
        return;
    }
    const auto unit = next == Redraw::NextSecond ? BoundaryTimer::Unit::Second
                                                 : BoundaryTimer::Unit::Minute;
    // A timer already running in the right unit is left alone, so a refresh does not restart it.
    if (!m_timer->isActive() || m_timer->unit() != unit) {
        m_timer->setUnit(unit);
        m_timer->start();
    }
}

void DisplayStandIn::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    // The moment is read at each paint, not stored, so m_env differs in refresh() only when the
    // look does.
    m_item.paint(painter, rect(), m_env.at(m_clock.now()));
}

void DisplayStandIn::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    schedule();
}

void DisplayStandIn::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}
