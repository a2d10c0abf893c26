/*
 * Answers whether the clock has turned past the shown picture and shapes raw regions of change
 * into the rectangles to repaint. Where a result is optional, none stands for the whole page and
 * is not the same as an empty region, which changes nothing. The turn helpers keep no state, while
 * the last frame's shape and the owl's last drawing stay between calls and decide what later calls
 * return.
 */
#include "UI/Display/RepaintPlan.h"

#include "Faces/Kit/Regions.h"

bool RepaintPlan::turned(const QDateTime &now) const
{
    if (!m_shownAt)
        return true;
    const qint64 shown = m_shownAt->toSecsSinceEpoch();
    switch (m_steady) {
    case Redraw::NextSecond:
        return now.toSecsSinceEpoch() != shown;
    case Redraw::NextMinute:
        // Whole minutes since the epoch are compared, not elapsed time: 119 and 120 are a second
        // apart yet give 1 and 2, a turn.
        return now.toSecsSinceEpoch() / 60 != shown / 60;
    case Redraw::NextFrame:
    case Redraw::Never:
        break;
    }
    return false;
}

bool RepaintPlan::isNextTurn(const QDateTime &shown, const QDateTime &now) const
{
    const qint64 period = m_steady == Redraw::NextMinute ? 60 : 1;
    // A skipped turn or a clock set back fails: by the minute, 119 to 120 gives 2 == 1 + 1, but
    // 119 to 180 gives 3.
    return shown.isValid() && now.isValid()
           && now.toSecsSinceEpoch() / period == shown.toSecsSinceEpoch() / period + 1;
}

std::optional<QRegion> RepaintPlan::turnDamage(const QRegion &dirty,
                                               const QRect &page,
                                               const QRect &widget)
{
    const QRegion onPage = dirty & page;
    if ((QRegion(page) - onPage).isEmpty())
        return std::nullopt;
    // Rounded out, with a pixel for the drift's fractions.
    return Regions::grown(onPage, 1) & widget;
}

QRegion RepaintPlan::merged(const QRegion &region, const QRect &widget)
{
    if (region.rectCount() <= 1)
        return region;
    const QRect bounds = region.boundingRect();
    // Exactly half still joins: in a widget of 1000 by 800, bounds of 500 by 800 double to 800000
    // and pass. The cast keeps the product out of int.
    if (2 * qint64(bounds.width()) * bounds.height() <= qint64(widget.width()) * widget.height())
        return bounds;
    return Regions::fewer(region, DamageRects, TickRectCost);
}

std::optional<QRegion> RepaintPlan::frameDamage(const QRegion &given,
                                                const QRect &page,
                                                const QRect &widget)
{
    if (m_frame && m_frame->page == page && m_frame->widget == widget && m_frame->given == given)
        return m_frame->region;
    // Stored with no region before the test below, so that a change of the whole page is
    // remembered too.
    m_frame = Frame{given, page, widget, std::nullopt};
    const QRegion dirty = given & page;
    if ((QRegion(page) - dirty).isEmpty())
        return std::nullopt;
    m_frame->region = Regions::fewer(Regions::grown(dirty, 1) & widget,
                                     FrameDamageRects,
                                     FrameDamageRectCost);
    return m_frame->region;
}

QRegion RepaintPlan::backdropFrameDamage(const QRegion &faces,
                                         const std::optional<QRegion> &backdrop,
                                         const QRect &page,
                                         const QRect &widget)
{
    // A backdrop frame that changes too much is painted whole.
    if (!backdrop)
        return widget;
    const QRegion dirty = faces + (*backdrop & widget);
    if ((QRegion(page) - dirty).isEmpty())
        return widget;
    return Regions::fewer(dirty, BackdropDamageRects, DamageRectCost);
}

void RepaintPlan::moveOwl(const QPoint &by)
{
    // Only the square moves; the moment and due time stay, so the drift alone does not make the
    // owl due.
    if (m_owl)
        m_owl->rect.translate(by);
}

bool RepaintPlan::owlDue(const QRect &corner,
                         const QDateTime &now,
                         const std::function<bool()> &changesMood) const
{
    return !m_owl || m_owl->rect != corner || now >= m_owl->due || changesMood();
}

void RepaintPlan::addOwl(QRegion &region,
                         const QRect &corner,
                         bool owlShows,
                         const std::function<bool()> &due) const
{
    if (!owlShows) {
        if (m_owl)
            region += m_owl->rect;
        return;
    }
    if (!region.intersects(corner) && !due())
        return;
    region += corner;
    // The square the owl has left must show what lay under it again.
    if (m_owl && m_owl->rect != corner)
        region += m_owl->rect;
}
