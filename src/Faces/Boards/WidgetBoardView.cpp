#include "Faces/Boards/WidgetBoardView.h"

#include "Core/Settings/Defaults.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Widgets/WidgetMotion.h"

#include <QPainter>

#include <algorithm>

namespace {

// Most frequent first.
int rank(Redraw redraw)
{
    switch (redraw) {
    case Redraw::NextFrame:
        return 0;
    case Redraw::NextSecond:
        return 1;
    case Redraw::NextMinute:
        return 2;
    case Redraw::Never:
        return 3;
    }
    return 3;
}

} // namespace

WidgetBoardView::WidgetBoardView(FaceView::Context context, const Defaults &defaults)
    : m_context(std::move(context))
    , m_defaults(defaults)
{}

WidgetBoardView::~WidgetBoardView() = default;

bool WidgetBoardView::setBoard(const WidgetBoard &board)
{
    if (board == m_board && m_slots.size() == board.widgets.size())
        return false;
    m_board = board;
    rebuild();
    return true;
}

bool WidgetBoardView::rebuild()
{
    bool changed = false;
    QHash<QUuid, Slot> next;
    for (const WidgetInstance &widget : m_board.widgets) {
        if (next.contains(widget.id))
            continue;
        const WidgetView::Choice choice = WidgetView::choose(widget, m_defaults);
        auto kept = m_slots.find(widget.id);
        const bool reusable = kept != m_slots.end() && kept->kind == widget.kind
                              && kept->choice == choice;
        if (reusable) {
            next.insert(widget.id, std::move(*kept));
        } else {
            auto item = WidgetView::makeItem(widget, choice, m_context, m_defaults);
            WidgetMotion::setReduceMotion(*item, m_reduceMotion);
            next.insert(widget.id, Slot{widget.kind, choice, std::move(item)});
            changed = true;
        }
    }
    changed = changed || next.size() != m_slots.size();
    m_slots = std::move(next);
    return changed;
}

bool WidgetBoardView::applySettings()
{
    bool changed = rebuild();
    for (Slot &slot : m_slots)
        changed = FaceView::applySettings(*slot.item, m_defaults) || changed;
    return changed;
}

bool WidgetBoardView::setReduceMotion(bool reduce)
{
    if (std::exchange(m_reduceMotion, reduce) == reduce)
        return false;
    for (Slot &slot : m_slots)
        WidgetMotion::setReduceMotion(*slot.item, reduce);
    return true;
}

const PainterItem *WidgetBoardView::item(const QUuid &id) const
{
    const auto found = m_slots.constFind(id);
    return found == m_slots.constEnd() ? nullptr : found->item.get();
}

bool WidgetBoardView::isSquare(const WidgetBoard &board)
{
    return std::none_of(board.widgets.cbegin(), board.widgets.cend(), [](const WidgetInstance &w) {
        return w.rect.height == WidgetGrid::rows;
    });
}

qreal WidgetBoardView::cardRadius(const QSizeF &area)
{
    return 0.65 * 0.05 * qMin(area.width(), area.height());
}

qreal WidgetBoardView::widgetUnit(const QSizeF &area, bool square)
{
    return WidgetGrid::frame(GridRect{0, 0, 2, 2}, area, square).height();
}

std::optional<QColor> WidgetBoardView::tintColor(const WidgetBoard &board,
                                                 const WidgetInstance &widget,
                                                 const std::optional<QColor> &albumColor)
{
    const WidgetTint tint = board.effectiveTint(widget);
    if (tint == WidgetTint::Album)
        return albumColor;
    if (const std::optional<RGB> color = rgb(tint))
        return color->toColor();
    return std::nullopt;
}

bool WidgetBoardView::needsMusic(const WidgetBoard &board)
{
    if (board.usesAlbumTint())
        return true;
    return std::any_of(board.widgets.cbegin(), board.widgets.cend(), [](const WidgetInstance &w) {
        return w.kind == WidgetKind::NowPlaying || w.kind == WidgetKind::AlbumArt
               || w.kind == WidgetKind::MiniPlayer || w.kind == WidgetKind::Record;
    });
}

Environment WidgetBoardView::widgetEnvironment(const QRectF &bounds, const Environment &env) const
{
    Environment inner = env;
    inner.widgetUnit = widgetUnit(bounds.size(), isSquare(m_board));
    return inner;
}

QRectF WidgetBoardView::frameOf(const WidgetInstance &widget, const QRectF &bounds) const
{
    return WidgetGrid::frame(widget.rect, bounds.size(), isSquare(m_board))
        .translated(bounds.topLeft());
}

void WidgetBoardView::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const Environment inner = widgetEnvironment(bounds, env);
    const qreal radius = cardRadius(bounds.size());
    const QRegion clip = painter.hasClipping() ? painter.clipRegion() : QRegion();
    for (const WidgetInstance &widget : m_board.widgets) {
        const auto slot = m_slots.constFind(widget.id);
        if (slot == m_slots.constEnd())
            continue;
        const QRectF frame = frameOf(widget, bounds);
        // A host repainting one widget's corner skips every other card.
        if (!clip.isEmpty()
            && !clip.intersects(frame.adjusted(-radius, -radius, radius, radius).toAlignedRect()))
            continue;
        const PainterItem &item = *slot->item;
        WidgetCard::paint(
            painter,
            frame,
            m_board.effectiveGlass(widget),
            tintColor(m_board, widget, m_albumColor),
            radius,
            inner,
            [&item](QPainter &p, const QRectF &f, const Environment &e) { item.paint(p, f, e); },
            m_backing,
            // A plain card draws only in its middle.
            dynamic_cast<const PlainWidget *>(&item) == nullptr);
    }
}

Redraw WidgetBoardView::nextRedraw(const Environment &env) const
{
    Redraw soonest = Redraw::Never;
    for (const Slot &slot : m_slots) {
        const Redraw next = slot.item->nextRedraw(env);
        if (rank(next) < rank(soonest))
            soonest = next;
    }
    return soonest;
}

QRectF WidgetBoardView::dirtyRect(const QRectF &bounds, const Environment &env) const
{
    return dirtyRegion(bounds, env).boundingRect();
}

QRegion WidgetBoardView::dirtyRegion(const QRectF &bounds, const Environment &env) const
{
    const Environment inner = widgetEnvironment(bounds, env);
    const Redraw soonest = nextRedraw(env);
    // At the turn of a second only the widgets that change by the second
    // redraw, unless that second also turns the minute.
    const QDateTime moment = env.moment();
    const bool minuteTurns = soonest == Redraw::NextMinute
                             || (moment.isValid() && moment.time().second() == 59);
    QRegion dirty;
    for (const WidgetInstance &widget : m_board.widgets) {
        const auto slot = m_slots.constFind(widget.id);
        if (slot == m_slots.constEnd())
            continue;
        const Redraw next = slot->item->nextRedraw(env);
        if (next == Redraw::Never || (next == Redraw::NextMinute && !minuteTurns))
            continue;
        const QRectF frame = frameOf(widget, bounds);
        QRectF part = next == Redraw::NextFrame ? frame : slot->item->dirtyRect(frame, inner);
        // Anti-aliased rims reach half a pixel past the frame.
        dirty += part.intersected(frame).adjusted(-1, -1, 1, 1).toAlignedRect();
    }
    return dirty;
}

std::chrono::milliseconds WidgetBoardView::frameHold(const QRectF &bounds,
                                                     qreal pixelRatio,
                                                     const Environment &env) const
{
    std::optional<std::chrono::milliseconds> hold;
    for (const WidgetInstance &widget : m_board.widgets) {
        const auto slot = m_slots.constFind(widget.id);
        if (slot == m_slots.constEnd() || slot->item->nextRedraw(env) != Redraw::NextFrame)
            continue;
        const auto mine = slot->item->frameHold(frameOf(widget, bounds), pixelRatio, env);
        hold = hold ? std::min(*hold, mine) : mine;
    }
    return hold.value_or(std::chrono::milliseconds{});
}
