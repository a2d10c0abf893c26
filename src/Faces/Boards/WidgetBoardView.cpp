/*
 * Keeps one drawable item for each widget id on a board, paints the items as cards and reuses
 * finished cards as image layers. rebuild brings the slots in line with the board; paint then
 * walks the widgets, and paintCard either draws straight or copies a layer. A single card's change
 * goes through widgetChanged, which drops its layer and marks the id, so dirtyRegion includes the
 * card until paint has drawn it. Both widgetChanged and dropLayers raise m_generation, which tells
 * paintCard that a picture went stale while it was being made.
 */
#include "Faces/Boards/WidgetBoardView.h"

#include "Core/Settings/Defaults.h"
#include "Faces/Kit/DrawnTexts.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Lyrics/StageCache.h"
#include "Faces/Widgets/WidgetMotion.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <iterator>

namespace {

// What a card's layer is drawn for: the turn of the clock it shows. None: it
// changes every frame and is drawn straight.
std::optional<qint64> stampOf(Redraw redraw, const QDateTime &moment)
{
    const qint64 seconds = moment.isValid() ? moment.toSecsSinceEpoch() : 0;
    switch (redraw) {
    case Redraw::NextFrame:
        return std::nullopt;
    case Redraw::NextSecond:
        return seconds;
    case Redraw::NextMinute:
        // Rounds down before the epoch too, where plain division would round towards 0 and put
        // seconds -1 and 30 in the same minute: (-1 - 59) / 60 gives -1.
        return seconds >= 0 ? seconds / 60 : (seconds - 59) / 60;
    case Redraw::Never:
        // A constant stamp, so the passing of time alone does not outdate the layer.
        return 0;
    }
    return std::nullopt;
}

// Layers beyond this many pixels are not kept: a card never needs more than
// the screen, and a huge one would only be a wasteful copy.
constexpr qint64 MaximumLayerPixels = 8192LL * 8192LL;

// What the host draws over the board, in a card's own coordinates; empty
// where it misses the card, so cards away from it keep their layers.
QRectF cardKeepClear(const QRectF &keepClear, const QRectF &bounds, const QRectF &frame)
{
    // The incoming rect is measured from the board's corner. With a card 100 to the right of it, x
    // 120 becomes 20.
    const QRectF over = keepClear.translated(bounds.topLeft() - frame.topLeft());
    return over.intersects(QRectF(QPointF(), frame.size())) ? over : QRectF();
}

} // namespace

WidgetBoardView::WidgetBoardView(FaceView::Context context, const Defaults &defaults)
    : m_context(std::move(context))
    , m_defaults(defaults)
{}

WidgetBoardView::~WidgetBoardView() = default;

bool WidgetBoardView::setBoard(const WidgetBoard &board)
{
    // The slot count is compared as well, so a board equal to the current one still gets its slots
    // when they have not been built.
    if (board == m_board && m_slots.size() == board.widgets.size())
        return false;
    m_board = board;
    rebuild();
    // Placement, glass and each widget's own options may all have moved.
    dropLayers();
    // Runs after rebuild, since widgetChanged ignores ids that have no slot, and after m_board is
    // set, since the new board decides whether album tint is used.
    followArtwork();
    return true;
}

bool WidgetBoardView::setAlbumColor(std::optional<QColor> color)
{
    if (color == m_albumColor)
        return false;
    m_albumColor = color;
    // Only cards that show the album colour are redrawn; the others keep their layers.
    for (const WidgetInstance &widget : m_board.widgets) {
        if (m_board.takesTint(widget) && m_board.effectiveTint(widget) == WidgetTint::Album)
            widgetChanged(widget.id);
    }
    return true;
}

bool WidgetBoardView::followArtwork()
{
    std::optional<QByteArray> artwork;
    const NowPlayingModel *music = m_context.nowPlaying;
    // The artwork stays empty unless the board uses album tint and something is playing.
    if (m_board.usesAlbumTint() && music && music->state().isPlaying())
        artwork = music->state().info.artwork;
    // The last artwork is remembered so that the accent is worked out again only when the picture
    // differs.
    if (m_albumArtwork && sameArtwork(*m_albumArtwork, artwork))
        return false;
    m_albumArtwork = artwork;
    return setAlbumColor(albumAccent(artwork));
}

std::optional<QColor> WidgetBoardView::albumAccent(const std::optional<QByteArray> &artwork)
{
    const std::optional<RGB> accent = StageCache::livelySync(artwork);
    if (!accent)
        return std::nullopt;
    // Each channel is held to the range 0 to 1 before it becomes a QColor, so 1.2 turns into 1.
    return QColor::fromRgbF(float(qBound(0.0, accent->r, 1.0)),
                            float(qBound(0.0, accent->g, 1.0)),
                            float(qBound(0.0, accent->b, 1.0)));
}

// Holds on to the music model only while this is the current face and the board needs music. paint
// and nextRedraw both call this, so m_follow is taken or released by whichever runs first after a
// change; an existing one is not taken again.
void WidgetBoardView::follow(const Environment &env) const
{
    if (!m_context.nowPlaying)
        return;
    const bool wanted = env.isCurrentFace && needsMusic(m_board);
    if (wanted && !m_follow)
        m_follow = m_context.nowPlaying->follow();
    else if (!wanted)
        m_follow.reset();
}

void WidgetBoardView::dropLayers()
{
    // Hosts repaint the whole board on these changes; only the copies go.
    m_layers.clear();
    // A card being drawn into a layer right now compares this count afterwards and does not keep
    // its copy.
    ++m_generation;
}

void WidgetBoardView::widgetChanged(const QUuid &id)
{
    // An id without a slot would stay in m_changed, because paint clears only the ids it finds
    // slots for.
    if (!m_slots.contains(id))
        return;
    m_layers.remove(id);
    m_changed.insert(id);
    ++m_generation;
}

void WidgetBoardView::modelChanged(WidgetModel model)
{
    // A new accent can change album-tinted cards of kinds that reads does not list for music.
    if (model == WidgetModel::NowPlaying)
        followArtwork();
    for (auto it = m_slots.cbegin(); it != m_slots.cend(); ++it) {
        if (reads(it->kind, it->choice.face.has_value(), model))
            widgetChanged(it.key());
    }
}

bool WidgetBoardView::reads(WidgetKind kind, bool drawnAsFace, WidgetModel model)
{
    // What a whole face reads cannot be told from the widget's kind, so it counts as reading each
    // model.
    if (drawnAsFace)
        return true;
    switch (model) {
    case WidgetModel::Jobs:
        return kind == WidgetKind::Away || kind == WidgetKind::Jobs || kind == WidgetKind::Buddy;
    case WidgetModel::NowPlaying:
        return kind == WidgetKind::NowPlaying || kind == WidgetKind::AlbumArt
               || kind == WidgetKind::MiniPlayer || kind == WidgetKind::Record;
    case WidgetModel::Calendar:
        return kind == WidgetKind::Calendar || kind == WidgetKind::UpNext
               || kind == WidgetKind::MonthDots || kind == WidgetKind::WeekAhead
               || kind == WidgetKind::Agenda || kind == WidgetKind::DailyBrief
               || kind == WidgetKind::Reminders;
    case WidgetModel::Weather:
        return kind == WidgetKind::Weather || kind == WidgetKind::Temperature
               || kind == WidgetKind::Hourly || kind == WidgetKind::Wind
               || kind == WidgetKind::Forecast || kind == WidgetKind::DailyBrief;
    case WidgetModel::Breaks:
        return kind == WidgetKind::Breaks || kind == WidgetKind::NextBreak
               || kind == WidgetKind::ScreenTime || kind == WidgetKind::BreakHistory;
    case WidgetModel::Timers:
        return kind == WidgetKind::Timers;
    case WidgetModel::System:
        return kind == WidgetKind::Cpu || kind == WidgetKind::Memory || kind == WidgetKind::Disk
               || kind == WidgetKind::Network || kind == WidgetKind::Uptime
               || kind == WidgetKind::System || kind == WidgetKind::MacBattery;
    case WidgetModel::Batteries:
        return kind == WidgetKind::Batteries;
    }
    return true;
}

// Covers the cards marked by widgetChanged. The marks are left in place here and go only when
// paint draws the card, so asking twice gives the same region.
QRegion WidgetBoardView::changedRegion(const QRectF &bounds) const
{
    const qreal radius = cardRadius(bounds.size());
    QRegion region;
    for (const WidgetInstance &widget : m_board.widgets) {
        if (!m_changed.contains(widget.id))
            continue;
        // The clear pane's shadow reaches below the frame; a bare card's
        // unclipped content as far as the corner radius.
        const qreal side = m_board.effectiveGlass(widget) == WidgetGlass::Bare
                               ? qMax<qreal>(0, radius) + 2
                               : 1;
        // With a radius of 10, a glass card grows by 1 at the top and sides and by 1 + 2 + 1 = 4
        // below; a bare card grows by 12 and 15. toAlignedRect then rounds outwards to whole
        // pixels.
        region += frameOf(widget, bounds)
                      .adjusted(-side, -side, side, side + qCeil(0.18 * qMax<qreal>(0, radius)) + 1)
                      .toAlignedRect();
    }
    return region;
}

// Builds the new slots beside the old ones and swaps them in at the end. Items that still fit are
// moved across, and the rest are destroyed with the old hash. Returns whether an item was made or
// dropped.
bool WidgetBoardView::rebuild()
{
    bool changed = false;
    QHash<QUuid, Slot> next;
    for (const WidgetInstance &widget : m_board.widgets) {
        // When an id occurs twice, the first widget gets the slot.
        if (next.contains(widget.id))
            continue;
        const WidgetView::Choice choice = WidgetView::choose(widget, m_defaults);
        auto kept = m_slots.find(widget.id);
        // The item depends on the kind and on the choice made from the defaults; if either
        // differs, a new one is made.
        const bool reusable = kept != m_slots.end() && kept->kind == widget.kind
                              && kept->choice == choice;
        if (reusable) {
            next.insert(widget.id, std::move(*kept));
        } else {
            auto item = WidgetView::makeItem(widget, choice, m_context, m_defaults);
            // setReduceMotion reaches only the slots that exist when it is called, so an item made
            // later is told here.
            WidgetMotion::setReduceMotion(*item, m_reduceMotion);
            next.insert(widget.id, Slot{widget.kind, choice, std::move(item)});
            changed = true;
        }
    }
    // Moved-from entries still count in m_slots, so a smaller new hash reveals removed widgets.
    // Swapping one widget for another leaves the size equal, but making the new item has already
    // set changed.
    changed = changed || next.size() != m_slots.size();
    m_slots = std::move(next);
    return changed;
}

bool WidgetBoardView::applySettings()
{
    // Comes first, since new defaults may choose a different item, which then gets the settings in
    // the loop below.
    bool changed = rebuild();
    // The call stands to the left of ||, so each item is given the settings even after an earlier
    // one has reported a change.
    for (Slot &slot : m_slots)
        changed = FaceView::applySettings(*slot.item, m_defaults) || changed;
    // Widgets read their settings as they draw, so no layer can be trusted.
    dropLayers();
    return changed;
}

bool WidgetBoardView::setReduceMotion(bool reduce)
{
    if (std::exchange(m_reduceMotion, reduce) == reduce)
        return false;
    for (Slot &slot : m_slots)
        WidgetMotion::setReduceMotion(*slot.item, reduce);
    dropLayers();
    return true;
}

// Null for an unknown id. The slot owns the item, so the pointer is good only until a rebuild
// replaces or drops that slot.
const PainterItem *WidgetBoardView::item(const QUuid &id) const
{
    const auto found = m_slots.constFind(id);
    return found == m_slots.constEnd() ? nullptr : found->item.get();
}

PainterItem *WidgetBoardView::item(const QUuid &id)
{
    const auto found = m_slots.find(id);
    return found == m_slots.end() ? nullptr : found->item.get();
}

bool WidgetBoardView::isSquare(const WidgetBoard &board)
{
    // A single widget of full grid height makes the whole board not square; an empty board counts
    // as square.
    return std::none_of(board.widgets.cbegin(), board.widgets.cend(), [](const WidgetInstance &w) {
        return w.rect.height == WidgetGrid::rows;
    });
}

qreal WidgetBoardView::cardRadius(const QSizeF &area)
{
    // This is 0.0325 of the shorter side: an 800 by 400 area gives 13.
    return 0.65 * 0.05 * qMin(area.width(), area.height());
}

qreal WidgetBoardView::widgetUnit(const QSizeF &area, bool square)
{
    // Measured on one fixed grid rect rather than on the card itself, so cards of different sizes
    // on a board share the same unit.
    return WidgetGrid::frame(GridRect{0, 0, 2, 2}, area, square).height();
}

std::optional<QColor> WidgetBoardView::tintColor(const WidgetBoard &board,
                                                 const WidgetInstance &widget,
                                                 const std::optional<QColor> &albumColor)
{
    const WidgetTint tint = board.effectiveTint(widget);
    // Without an album colour, an album-tinted card has no tint at all.
    if (tint == WidgetTint::Album)
        return albumColor;
    if (const std::optional<RGB> color = rgb(tint))
        return color->toColor();
    return std::nullopt;
}

bool WidgetBoardView::needsMusic(const WidgetBoard &board)
{
    // Album tint needs the playing artwork even when no music widget is on the board.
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
    // The grid lays out from the origin, so the frame is moved to the board's corner afterwards.
    // Painting, taps and accessibility all use this, which keeps them in agreement.
    return WidgetGrid::frame(widget.rect, bounds.size(), isSquare(m_board))
        .translated(bounds.topLeft());
}

void WidgetBoardView::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    follow(env);
    const Environment inner = widgetEnvironment(bounds, env);
    const qreal radius = cardRadius(bounds.size());
    // An empty region stands for no clipping, and the loop below then skips no card on its
    // account.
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
        Environment card = inner;
        card.keepClear = cardKeepClear(inner.keepClear, bounds, frame);
        paintCard(painter, widget, *slot, frame, radius, card);
        // Reached only by cards that were painted. One skipped by the clip keeps its mark, and
        // dirtyRegion goes on reporting it.
        m_changed.remove(widget.id);
    }
    // Layers of widgets gone from the board.
    for (auto it = m_layers.begin(); it != m_layers.end();)
        it = m_slots.contains(it.key()) ? std::next(it) : m_layers.erase(it);
}

void WidgetBoardView::paintCard(QPainter &painter,
                                const WidgetInstance &widget,
                                const Slot &slot,
                                const QRectF &frame,
                                qreal radius,
                                const Environment &inner) const
{
    const PainterItem &item = *slot.item;
    const WidgetGlass glass = m_board.effectiveGlass(widget);
    const std::optional<QColor> tint = tintColor(m_board, widget, m_albumColor);
    // A plain card draws only in its middle.
    const bool clipContent = dynamic_cast<const PlainWidget *>(&item) == nullptr;
    // Both the direct path and the layer path use this lambda with the frame in board coordinates,
    // so the two draw the same thing; for a layer, only the painter's origin differs.
    auto draw = [&](QPainter &p) {
        WidgetCard::paint(
            p,
            frame,
            glass,
            tint,
            radius,
            inner,
            [&item](QPainter &q, const QRectF &f, const Environment &e) { item.paint(q, f, e); },
            m_backing,
            clipContent);
    };

    const std::optional<qint64> stamp = stampOf(item.nextRedraw(inner), inner.moment());
    const QTransform &world = painter.worldTransform();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Only a whole-pixel copy looks the same as drawing in place; scaled or
    // turned painters (a slide, a preview) draw straight.
    if (!stamp || world.type() > QTransform::TxTranslate || ratio <= 0) {
        draw(painter);
        return;
    }
    // Room for anti-aliased edges around the frame and the shadow below;
    // bare cards' unclipped content may reach out as far as the corner radius.
    const qreal side = glass == WidgetGlass::Bare ? qMax<qreal>(0, radius) + 2 : 2;
    const QRectF reach = frame.adjusted(-side,
                                        -side,
                                        side,
                                        side + qCeil(0.18 * qMax<qreal>(0, radius)));
    const QPointF shift(world.dx(), world.dy());
    // The layer starts on a whole device pixel, and the remainder moves into the picture. At ratio
    // 2, a left edge of 10.6 is pixel 21.2; it is floored to 21, so origin is 10.5 and offset 0.1.
    const QPointF placed = (reach.topLeft() + shift) * ratio;
    const QPointF origin(qFloor(placed.x()) / ratio, qFloor(placed.y()) / ratio);
    // The frame's place inside the layer, fractions and all.
    const QPointF offset = reach.topLeft() + shift - origin;
    // The extra 1 leaves room for the fraction in offset, which is less than one device pixel.
    const QSize pixels(qCeil((reach.width() + 1) * ratio), qCeil((reach.height() + 1) * ratio));
    // The product is taken in 64 bits, since two large int sides could overflow before the
    // comparison.
    if (pixels.isEmpty() || qint64(pixels.width()) * pixels.height() > MaximumLayerPixels) {
        draw(painter);
        return;
    }

    Environment timeless = inner;
    // The exact time would make the environments differ at each paint. The stamp stands in for it
    // and changes only at the turn the card shows.
    timeless.now.reset();
    Layer layer;
    // Moves the picture out, leaving a hollow entry in m_layers until the end of this method
    // stores the layer again or removes it.
    if (const auto kept = m_layers.find(widget.id); kept != m_layers.end())
        layer = std::move(*kept);
    // Lists what the picture depends on, so anything new that affects a card's look has to be
    // added here and saved below. Only the frame's size is compared: a card moved by whole device
    // pixels reuses its picture at the new origin.
    const bool fresh = !layer.image.isNull() && layer.image.size() == pixels
                       && layer.image.devicePixelRatio() == ratio && layer.stamp == *stamp
                       && layer.frame.size() == frame.size() && layer.offset == offset
                       && layer.radius == radius && layer.glass == glass && layer.tint == tint
                       && layer.backing == m_backing && layer.env == timeless;
    bool keep = true;
    if (!fresh) {
        // An image of the right size and ratio is cleared and drawn over, which saves an
        // allocation at each turn of the clock.
        if (layer.image.size() != pixels || layer.image.devicePixelRatio() != ratio) {
            layer.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            layer.image.setDevicePixelRatio(ratio);
        }
        layer.image.fill(Qt::transparent);
        // Content may report a change of its own while it draws (a slideshow
        // starting): the layer is local meanwhile, and such a copy is not kept.
        const quint64 generation = m_generation;
        QPainter p(&layer.image);
        // The lambda draws in board coordinates; this shift puts the top-left of reach at offset
        // inside the image.
        p.translate(offset - reach.topLeft());
        draw(p);
        // The painter has to let go of the image before it is drawn from or moved into the hash.
        p.end();
        keep = generation == m_generation;
        layer.frame = frame;
        layer.offset = offset;
        layer.radius = radius;
        layer.glass = glass;
        layer.tint = tint;
        layer.backing = m_backing;
        layer.env = timeless;
        layer.stamp = *stamp;
    }
    painter.save();
    // The painter's shift is already part of origin, so leaving the transform on would apply it
    // twice.
    painter.resetTransform();
    painter.drawImage(origin, layer.image);
    painter.restore();
    // A stale picture has still been shown this once; without a stored layer, the next paint draws
    // the card afresh.
    if (keep)
        m_layers.insert(widget.id, std::move(layer));
    else
        m_layers.remove(widget.id);
}

// The soonest need among the items decides for the whole board; an empty board gives Never.
Redraw WidgetBoardView::nextRedraw(const Environment &env) const
{
    follow(env);
    Redraw soonest = Redraw::Never;
    for (const Slot &slot : m_slots)
        soonest = sooner(soonest, slot.item->nextRedraw(env));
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
    // At 12:00:59 the coming second also turns the minute, so minute cards join in. At 12:00:30,
    // next to a clock that shows seconds, they are left out.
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
        // A card that changes with each frame is redrawn whole; others may name a smaller part,
        // such as a moving hand, which is cut to the frame.
        QRectF part = next == Redraw::NextFrame ? frame : slot->item->dirtyRect(frame, inner);
        // Anti-aliased rims reach half a pixel past the frame.
        dirty += part.intersected(frame).adjusted(-1, -1, 1, 1).toAlignedRect();
    }
    // Adds the cards marked by widgetChanged, which may be waiting for no turn of the clock at
    // all.
    return dirty + changedRegion(bounds);
}

std::chrono::milliseconds WidgetBoardView::frameHold(const QRectF &bounds,
                                                     qreal pixelRatio,
                                                     const Environment &env) const
{
    // Starts out empty rather than at zero, because a zero would win each std::min. The shortest
    // hold among the cards that change every frame is returned, and zero comes back only if there
    // is none or an item asks for it.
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

QString WidgetBoardView::cardLabel(const QUuid &id, const Environment &env) const
{
    const auto slot = m_slots.constFind(id);
    if (slot == m_slots.constEnd())
        return {};
    const QString own = slot->item->accessibleName(env);
    return own.isEmpty() ? title(slot->kind) : own;
}

// Gathers what a card says, from three sources in order: the item's own accessible name, its
// accessible parts, and the texts it draws. A name of its own settles the text, and the drawn
// texts are then not read.
WidgetBoardView::Reading WidgetBoardView::read(const Slot &slot,
                                               const QRectF &frame,
                                               const Environment &env) const
{
    const QString name = title(slot.kind);
    Reading reading{{}, slot.item->accessibleParts(frame, env)};
    const QString own = slot.item->accessibleName(env);
    if (!own.isEmpty()) {
        // The title is the name of the card's group in accessibleParts, so an equal text is left
        // empty to avoid hearing it twice.
        reading.text = own == name ? QString() : own;
        return reading;
    }
    // What a piece of the widget's own already says under it is not said again.
    const auto said = [&](const DrawnTexts::Text &text) {
        // A drawn text counts as said when its centre lies in a part's rect and that part's name
        // or description contains it, in any case: "40%" drawn inside a part named "Rain 40%" is
        // dropped.
        return std::any_of(reading.parts.cbegin(),
                           reading.parts.cend(),
                           [&](const AccessiblePart &part) {
                               const QString says = part.name + u' ' + part.description;
                               return part.rect.contains(text.rect.center())
                                      && says.contains(text.text, Qt::CaseInsensitive);
                           });
    };
    // The card's title drawn as its header is not said again either.
    QList<DrawnTexts::Text> shown;
    // Stays true until the first plain text is kept. Up to then a text equal to the title is the
    // header; the same word further on is content.
    bool header = true;
    for (const DrawnTexts::Text &text : DrawnTexts::read(*slot.item, frame, env)) {
        if (!text.element) {
            if (said(text) || (header && text.text.compare(name, Qt::CaseInsensitive) == 0))
                continue;
            header = false;
        }
        shown.append(text);
    }
    // A card of texts alone is its text; where parts of it are elements,
    // its texts are pieces too, so they keep their place among them (a
    // line drawn under the rows is heard after the rows).
    if (std::none_of(shown.cbegin(), shown.cend(), [](const DrawnTexts::Text &text) {
            return text.element;
        })) {
        // Texts "21°" and "Sunny" are read as "21°, Sunny". A card with no texts left gets an
        // empty string.
        QStringList texts;
        for (const DrawnTexts::Text &text : std::as_const(shown))
            texts.append(text.text);
        reading.text = texts.join(QStringLiteral(", "));
        return reading;
    }
    std::vector<AccessiblePart> pieces = DrawnTexts::pieces(shown);
    // The drawn pieces follow the parts the item gave itself; reading.text stays empty, as the
    // pieces carry the texts.
    reading.parts.insert(reading.parts.end(),
                         std::make_move_iterator(pieces.begin()),
                         std::make_move_iterator(pieces.end()));
    return reading;
}

QString WidgetBoardView::cardText(const QUuid &id, const QRectF &frame, const Environment &env) const
{
    const auto slot = m_slots.constFind(id);
    if (slot == m_slots.constEnd())
        return {};
    // The environment is passed on as given: unlike accessibleParts, this does not work out
    // widgetUnit.
    return read(*slot, frame, env).text;
}

std::vector<AccessiblePart> WidgetBoardView::accessibleParts(const QRectF &bounds,
                                                             const Environment &env) const
{
    const Environment inner = widgetEnvironment(bounds, env);
    std::vector<AccessiblePart> parts;
    for (const WidgetInstance &widget : m_board.widgets) {
        const auto slot = m_slots.constFind(widget.id);
        if (slot == m_slots.constEnd())
            continue;
        const QRectF frame = frameOf(widget, bounds);
        Reading reading = read(*slot, frame, inner);
        // Each card becomes a group with its own parts as children, in the order of the board's
        // widgets.
        parts.push_back({frame,
                         title(widget.kind),
                         std::move(reading.text),
                         AccessibleRole::Group,
                         std::move(reading.parts)});
    }
    return parts;
}

// Offers the tap to the card under the point, with the same frames as paint. Returns false between
// cards, on a widget without a slot, or when the item does not take it.
bool WidgetBoardView::tap(const QPointF &point, const QRectF &bounds, const Environment &env)
{
    const Environment inner = widgetEnvironment(bounds, env);
    for (const WidgetInstance &widget : m_board.widgets) {
        const QRectF frame = frameOf(widget, bounds);
        const auto slot = m_slots.find(widget.id);
        if (slot == m_slots.end() || !frame.contains(point))
            continue;
        // Cards never overlap: the first under the point is the only one.
        if (!slot->item->tap(point, frame, inner))
            return false;
        // A tap that was taken may alter what the card shows, so its layer goes and the card is
        // marked for the next dirtyRegion.
        widgetChanged(widget.id);
        return true;
    }
    return false;
}
