#pragma once

#include "Faces/Kit/Environment.h"
#include "Faces/Kit/PainterItem.h"
#include "UI/Display/FaceControls.h"
#include "UI/Display/MotionClock.h"
#include "UI/Kit/Animated.h"

#include <QCoreApplication>

#include <functional>
#include <optional>
#include <vector>

class FaceStore;

// The controls over the faces as the display shows them: they fade in and
// out, a press on one waits for its release over the same control, and
// their buttons move the store along the row and through the looks.
class ControlsOverlay final
{
    Q_DECLARE_TR_FUNCTIONS(ControlsOverlay)

public:
    static inline const AnimationCurve Curve = AnimationCurve::easeInOut(0.3);
    using StateOf = std::function<FaceControls::State()>;

    // False when they already were.
    bool setVisible(bool visible, MotionTime now);
    bool isVisible() const { return m_visible; }
    qreal opacity(MotionTime now) const { return m_opacity.value(now); }
    bool isMoving(MotionTime now) const { return m_opacity.isMoving(now); }
    void settle(MotionTime now) { m_opacity.settle(now); }

    // What the controls show for the store; `ink` is the face on screen's,
    // none for the theme's.
    static FaceControls::State state(const FaceStore &store,
                                     const std::optional<QColor> &ink,
                                     const Environment &env);

    // A press of the button; true when it landed on a shown control, which
    // then waits for the release. The state is asked only while they show.
    bool press(const QPointF &at, const QRectF &bounds, const StateOf &state);
    bool holdsPress() const { return m_pressed.has_value(); }
    // The release of a press held by a control: the action, when it ends
    // over the same control and that is enabled.
    std::optional<FaceControls::Action> release(const QPointF &at,
                                                const QRectF &bounds,
                                                const StateOf &state);

    // The controls change faces quietly.
    static void perform(FaceStore &store, FaceControls::Action action);
    // The buttons and the look's title as a screen reader reads them;
    // disabled chevrons are left out.
    static std::vector<AccessiblePart> accessibleParts(const QRectF &bounds,
                                                       const FaceControls::State &state);

private:
    bool m_visible = false;
    Animated<double> m_opacity;
    std::optional<FaceControls::Action> m_pressed;
};
