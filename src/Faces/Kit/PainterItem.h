#pragma once

#include <QColor>
#include <QRectF>
#include <QRegion>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

class QPainter;
struct Environment;

// When an item next needs painting: hosts turn this into their timers.
enum class Redraw { Never, NextFrame, NextSecond, NextMinute };

// What a piece of an item is to a screen reader. A button is pressed by a
// tap at its middle, as a click there would.
enum class AccessibleRole { Group, Picture, Text, Button };

// The sooner of two redraw needs.
constexpr Redraw sooner(Redraw a, Redraw b)
{
    const auto rank = [](Redraw r) {
        switch (r) {
        case Redraw::NextFrame:
            return 0;
        case Redraw::NextSecond:
            return 1;
        case Redraw::NextMinute:
            return 2;
        case Redraw::Never:
            break;
        }
        return 3;
    };
    return rank(a) <= rank(b) ? a : b;
}

// A piece of an item that a screen reader reads on its own, such as one card
// of a board: where it sits in the item's bounds, its name, when the piece
// shows more than its name what it shows, and the pieces inside it.
struct AccessiblePart
{
    QRectF rect;
    QString name;
    QString description;
    AccessibleRole role = AccessibleRole::Group;
    std::vector<AccessiblePart> parts;
    // Kept for a reader while not drawn, such as buttons that show only
    // after the pointer moves; a reader still presses them.
    bool hidden = false;
    // A button that takes no press now.
    bool enabled = true;
    // For one choice among others (a mode, a length): whether it is the
    // chosen one; none for the rest.
    std::optional<bool> selected;
};

// Anything that draws itself into a rectangle: faces, widgets, panels and
// previews. Hosts own the timers and the widget; items only paint.
class PainterItem
{
public:
    virtual ~PainterItem() = default;

    virtual void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const = 0;
    virtual Redraw nextRedraw(const Environment &env) const = 0;
    // The part of the bounds that the next turn of the second or minute
    // after env's moment changes; hosts repaint only that much.
    virtual QRectF dirtyRect(const QRectF &bounds, const Environment & /*env*/) const
    {
        return bounds;
    }
    // The same as whole pixels, for items whose changes at a turn lie apart;
    // hosts that repaint by region ask this one.
    virtual QRegion dirtyRegion(const QRectF &bounds, const Environment &env) const
    {
        return QRegion(dirtyRect(bounds, env).toAlignedRect());
    }
    // While the item redraws every frame: the part of the bounds that the
    // frame at env's moment changes; hosts repaint only that much.
    virtual QRectF frameDirtyRect(const QRectF &bounds, const Environment & /*env*/) const
    {
        return bounds;
    }
    // The same as whole pixels, for items whose changes lie apart; hosts
    // that repaint by region ask this one. A host that asks must paint the
    // frame at env's moment.
    virtual QRegion frameDirtyRegion(const QRectF &bounds, const Environment &env) const
    {
        return QRegion(frameDirtyRect(bounds, env).toAlignedRect());
    }
    // While the item redraws every frame: how long its drawing stays as it
    // is at env's moment, so hosts may wait that long for the next frame.
    // Zero: the next frame of the screen.
    virtual std::chrono::milliseconds frameHold(const QRectF & /*bounds*/,
                                                qreal /*pixelRatio*/,
                                                const Environment & /*env*/) const
    {
        return {};
    }
    // True when the item fills its screen itself, so the backdrop behind it
    // may pause.
    virtual bool coversBackdrop() const { return false; }
    // True when the item's paint at env's moment leaves no pixel of its
    // bounds clear or see-through, so hosts need not paint what lies under
    // it. Items that are not sure say no.
    virtual bool isOpaque(const Environment & /*env*/) const { return false; }
    // The device pixels of the painter's image that a paint of part of the
    // bounds with this painter at env's moment lays back itself, as its last
    // whole paint left them with what lay under it: hosts need not paint
    // under it there. Empty for most items.
    virtual QRegion keptRegion(const QPainter & /*painter*/,
                               const QRectF & /*bounds*/,
                               const Environment & /*env*/) const
    {
        return {};
    }
    // A click at a point of the bounds; true when the item acted on it.
    virtual bool tap(const QPointF & /*point*/,
                     const QRectF & /*bounds*/,
                     const Environment & /*env*/)
    {
        return false;
    }
    // The colour for controls drawn over the item, when the item's own
    // colours would hide the palette's.
    virtual std::optional<QColor> ink(const Environment &) const { return std::nullopt; }
    // What a screen reader reads for the item at env's moment, as plain
    // text; empty when the item has nothing to say.
    virtual QString accessibleName(const Environment & /*env*/) const { return {}; }
    // The pieces read on their own, in reading order; none for most items.
    virtual std::vector<AccessiblePart> accessibleParts(const QRectF & /*bounds*/,
                                                        const Environment & /*env*/) const
    {
        return {};
    }
};
