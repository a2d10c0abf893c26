#pragma once

#include "Faces/Kit/PainterItem.h"

#include <QDateTime>
#include <QRect>
#include <QRegion>

#include <functional>
#include <optional>

// What each repaint of the display covers: the moment the picture shows,
// the parts a turn or a frame changes shaped into the rectangles the
// screen is sent, and the owl's square, drawn over whatever changed.
class RepaintPlan final
{
public:
    // Each rectangle of damage is a request the X server handles apart: a
    // tick's or a backdrop's scattered small changes are sent as a few
    // larger rectangles instead, joined where the pixels between cost less
    // than another request.
    static constexpr int DamageRects = 96;
    static constexpr qint64 DamageRectCost = 4096;
    // A face's frame is also drawn again here pixel by pixel, so a request
    // is worth only a few hundred of them: with dust strewn over the
    // screen, a few large rectangles drew twice what changed.
    static constexpr int FrameDamageRects = 400;
    static constexpr qint64 FrameDamageRectCost = 256;
    // A moving backdrop's frame changes up to this many strips (the
    // backdrop paints the whole past that); joined into fewer, most of the
    // screen would be written again.
    static constexpr int BackdropDamageRects = 160;

    // The moment the owl was last drawn at, in which square, and when its
    // picture next changes: until then repaints draw it at that moment, so
    // frames of the faces may leave its square alone.
    struct OwlShown
    {
        QDateTime moment;
        QDateTime due;
        QRect rect;
    };

    // What the faces and the backdrop need, the owl aside.
    void setSteady(Redraw steady) { m_steady = steady; }
    Redraw steady() const { return m_steady; }

    // The moment the picture was last asked to show whole or turned to.
    const std::optional<QDateTime> &shownAt() const { return m_shownAt; }
    void setShownAt(const QDateTime &moment) { m_shownAt = moment; }
    void forgetShown() { m_shownAt.reset(); }
    // Whether the picture shows an older second or minute than the faces
    // and the backdrop ask for at `now`.
    bool turned(const QDateTime &now) const;
    // Whether `now` lies in the turn right after `shown`'s, by the second or
    // by the minute as the picture asks.
    bool isNextTurn(const QDateTime &shown, const QDateTime &now) const;

    // A turn that changes `dirty` of the page in `page`: rounded out, or
    // none when it changes the whole page.
    static std::optional<QRegion> turnDamage(const QRegion &dirty,
                                             const QRect &page,
                                             const QRect &widget);
    // A tick's repaint in one rectangle: each is a request and a flush of
    // its own, which costs more than the pixels between parts that lie
    // close, as a clock's digits and the owl do. Parts spread over more than
    // half of `widget`, as a board's cards, are joined only across gaps that
    // cost less than this many pixels.
    static constexpr qint64 TickRectCost = 65536;
    static QRegion merged(const QRegion &region, const QRect &widget);
    // A frame that the page says changes `given`: rounded out into a few
    // rectangles, or none when it changes the whole page. A turning face
    // gives the same region frame after frame, so its shape is kept.
    std::optional<QRegion> frameDamage(const QRegion &given, const QRect &page, const QRect &widget);
    void forgetFrame() { m_frame.reset(); }
    // A frame over a backdrop that moves by the frame: the faces' change
    // (rounded out) and the backdrop's, or the whole when the backdrop
    // changes too much or the two cover the page.
    static QRegion backdropFrameDamage(const QRegion &faces,
                                       const std::optional<QRegion> &backdrop,
                                       const QRect &page,
                                       const QRect &widget);

    const std::optional<OwlShown> &owl() const { return m_owl; }
    void setOwl(const OwlShown &owl) { m_owl = owl; }
    void forgetOwl() { m_owl.reset(); }
    // What is drawn moved by `by`, the owl with it.
    void moveOwl(const QPoint &by);
    // Whether the owl in `corner` looks different at `now` from when it
    // was last drawn; `changesMood` is asked last.
    bool owlDue(const QRect &corner,
                const QDateTime &now,
                const std::function<bool()> &changesMood) const;
    // Adds the owl's square to `region` when the owl leaves (what lay
    // under it shows again), when the region reaches under it or when
    // `due` says its picture changed: the owl is drawn over what changed.
    void addOwl(QRegion &region,
                const QRect &corner,
                bool owlShows,
                const std::function<bool()> &due) const;

private:
    // A frame's region as a page gave it and as it is repainted.
    struct Frame
    {
        QRegion given;
        QRect page;
        QRect widget;
        std::optional<QRegion> region;
    };

    Redraw m_steady = Redraw::Never;
    std::optional<QDateTime> m_shownAt;
    std::optional<Frame> m_frame;
    std::optional<OwlShown> m_owl;
};
