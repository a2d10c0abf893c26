/*
 * Runs the fade of the controls, their press and release, and the face and look changes they
 * cause. press() remembers the control under the pointer, release() hands back an action if it
 * still holds, and perform() applies that to the store. Both pointer steps ask the caller for a
 * fresh state, because the store may have changed in between.
 */
#include "UI/Display/ControlsOverlay.h"

#include "Core/Faces/FaceStore.h"
#include "Core/Faces/FaceStyle.h"

#include <utility>

bool ControlsOverlay::setVisible(bool visible, MotionTime now)
{
    // Leaves a fade that is already heading for the same target undisturbed.
    if (m_visible == visible)
        return false;
    m_visible = visible;
    m_opacity.set(visible ? 1.0 : 0.0, now, Curve);
    return true;
}

FaceControls::State ControlsOverlay::state(const FaceStore &store,
                                           const std::optional<QColor> &ink,
                                           const Environment &env)
{
    FaceControls::State state;
    state.count = int(store.faces().size());
    state.index = store.index();
    const Face current = store.currentFace();
    const auto look = store.styles().find(current);
    // A face with a single look gets no title, and without one accessibleParts() leaves out the
    // whole look row.
    if (look != store.styles().end() && styles(current).size() >= 2)
        state.lookTitle = title(look.value());
    state.ink = ink.value_or(env.theme.primary.toColor());
    // The ink is made opaque whatever alpha the face gave it; fading is kept apart in m_opacity.
    state.ink.setAlpha(255);
    state.notchHeight = env.notchHeight;
    return state;
}

bool ControlsOverlay::press(const QPointF &at, const QRectF &bounds, const StateOf &state)
{
    // An earlier press is dropped even when the controls are hidden, so a later release cannot act
    // on it.
    m_pressed.reset();
    if (!m_visible)
        return false;
    m_pressed = FaceControls::hit(at, bounds, state());
    return m_pressed.has_value();
}

std::optional<FaceControls::Action> ControlsOverlay::release(const QPointF &at,
                                                             const QRectF &bounds,
                                                             const StateOf &state)
{
    // Taken out first, so that no path through here leaves a press held.
    const std::optional<FaceControls::Action> pressed = std::exchange(m_pressed, {});
    if (!pressed)
        return std::nullopt;
    const FaceControls::State now = state();
    // A release beside the controls hits nothing, which also differs from the pressed action and
    // cancels it.
    if (FaceControls::hit(at, bounds, now) != pressed || !FaceControls::isEnabled(*pressed, now))
        return std::nullopt;
    return pressed;
}

void ControlsOverlay::perform(FaceStore &store, FaceControls::Action action)
{
    switch (action) {
    case FaceControls::Action::PreviousFace:
        store.move(-1);
        break;
    case FaceControls::Action::NextFace:
        store.move(+1);
        break;
    case FaceControls::Action::PreviousLook:
        store.cycleStyle(-1);
        break;
    case FaceControls::Action::NextLook:
        store.cycleStyle(+1);
        break;
    }
}

std::vector<AccessiblePart> ControlsOverlay::accessibleParts(const QRectF &bounds,
                                                             const FaceControls::State &state)
{
    std::vector<AccessiblePart> parts;
    const FaceControls::Layout layout = FaceControls::layout(bounds,
                                                             state,
                                                             FaceControls::titleFont());
    auto button = [&](FaceControls::Action action, const QRectF &at, const QString &label) {
        // An empty rectangle means the layout gave this button no place.
        if (!at.isEmpty() && FaceControls::isEnabled(action, state))
            parts.push_back({at, label, {}, AccessibleRole::Button, {}});
    };
    button(FaceControls::Action::PreviousFace, layout.previousFace, tr("Previous face"));
    button(FaceControls::Action::NextFace, layout.nextFace, tr("Next face"));
    if (state.lookTitle) {
        button(FaceControls::Action::PreviousLook, layout.previousLook, tr("Previous look"));
        parts.push_back({layout.lookTitle, *state.lookTitle, {}, AccessibleRole::Text, {}});
        button(FaceControls::Action::NextLook, layout.nextLook, tr("Next look"));
    }
    return parts;
}
