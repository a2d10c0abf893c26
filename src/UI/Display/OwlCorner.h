#pragma once

#include "Core/Faces/Face.h"
#include "UI/Display/OwlPut.h"
#include "UI/Display/RepaintPlan.h"

#include <QRect>

#include <memory>
#include <optional>

class MascotCorner;
class PaintOrder;
class QWidget;
class QWindow;

// The owl over the faces: it follows the face on screen and the wish for
// less motion, sits in a square of the drifting picture, and its frames
// alone go on the window past the backing store where they can.
class OwlCorner final
{
public:
    // Room around the owl for the drift between frames and for antialiasing.
    static constexpr int Slack = 12;

    OwlCorner();
    ~OwlCorner();

    void set(std::unique_ptr<MascotCorner> corner, Face face, bool reduceMotion);
    MascotCorner *mascot() const { return m_corner.get(); }
    bool isSet() const { return bool(m_corner); }
    bool isShown() const;
    void setFace(Face face);
    void setReduceMotion(bool reduce);

    // The owl's square in `space`, the view's bounds moved by the drift;
    // empty without an owl.
    QRect rectIn(const QRectF &space, Qt::LayoutDirection direction) const;

    OwlPut &put() { return m_put; }
    const OwlPut &put() const { return m_put; }
    // Whether a frame in `corner` can go on `window` alone: a put is set,
    // the owl stands where it was last drawn (`drawn`) and wholly inside
    // the view's `widget`.
    bool canPutFrame(const QWindow *window,
                     const QRect &corner,
                     const std::optional<RepaintPlan::OwlShown> &drawn,
                     const QRect &widget) const;
    // A frame of the owl alone in its unmoved square of `view`, drawn by
    // `order` over a copy of what lies under it and put on the window;
    // false when it cannot, and the frame is to be painted as usual.
    bool putFrame(const QWidget &view,
                  const QRect &corner,
                  const std::optional<RepaintPlan::OwlShown> &drawn,
                  const PaintOrder &order);

private:
    std::unique_ptr<MascotCorner> m_corner;
    OwlPut m_put;
};
