#pragma once

#include "Core/Faces/Face.h"
#include "Faces/Boards/WidgetBoardView.h"
#include "Faces/Builder/FaceView.h"
#include "Faces/Kit/PainterItem.h"

#include <QString>

#include <optional>

class Defaults;

// A board face: the face's board from the stored boards, full screen. A
// missing, unreadable or newer document shows the standard boards.
class BoardFace final : public PainterItem
{
public:
    BoardFace(Face face, FaceView::Context context, const Defaults &defaults);

    Face face() const { return m_face; }
    const WidgetBoardView &view() const { return m_view; }
    WidgetBoardView &view() { return m_view; }

    // Follows the stored boards and every widget's settings; false when
    // nothing changed.
    bool applySettings();
    bool setReduceMotion(bool reduce) { return m_view.setReduceMotion(reduce); }

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override
    {
        m_view.paint(painter, bounds, env);
    }
    Redraw nextRedraw(const Environment &env) const override { return m_view.nextRedraw(env); }
    QRectF dirtyRect(const QRectF &bounds, const Environment &env) const override
    {
        return m_view.dirtyRect(bounds, env);
    }
    QRegion dirtyRegion(const QRectF &bounds, const Environment &env) const override
    {
        return m_view.dirtyRegion(bounds, env);
    }
    std::chrono::milliseconds frameHold(const QRectF &bounds,
                                        qreal pixelRatio,
                                        const Environment &env) const override
    {
        return m_view.frameHold(bounds, pixelRatio, env);
    }
    bool coversBackdrop() const override { return false; }
    bool tap(const QPointF &point, const QRectF &bounds, const Environment &env) override
    {
        return m_view.tap(point, bounds, env);
    }
    std::vector<AccessiblePart> accessibleParts(const QRectF &bounds,
                                                const Environment &env) const override
    {
        return m_view.accessibleParts(bounds, env);
    }

private:
    bool readBoard();

    Face m_face;
    const Defaults &m_defaults;
    WidgetBoardView m_view;
    // The text the board was read from: the document is decoded only when it
    // changes, never per frame.
    std::optional<std::optional<QString>> m_readFrom;
};
