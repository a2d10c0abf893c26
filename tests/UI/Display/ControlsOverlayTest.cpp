/*
 * Checks the controls drawn over a face: how a press and its release become an action, how the
 * controls fade, and what a screen reader is told. The overlay keeps only its visibility and the
 * held press. The state of the row comes in from outside, through a function for the pointer and
 * as a plain value for the accessible parts. An action returned by release() changes nothing until
 * perform() applies it to the store. Visibility has to be set before a press can be taken.
 */
#include "UI/Display/ControlsOverlay.h"

#include "UI/Display/DisplayRig.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Action = FaceControls::Action;
const QRectF Bounds(0, 0, 1000, 600);

// The second of three faces, in a look of a face that offers several.
FaceControls::State middle(std::optional<QString> lookTitle = QStringLiteral("Bold"))
{
    // Index 1 of 3 has a neighbour on both sides, so both chevrons are enabled.
    FaceControls::State state;
    state.count = 3;
    state.index = 1;
    state.lookTitle = lookTitle;
    return state;
}

FaceControls::State first()
{
    // No look title means no look switcher, and index 0 disables the chevron to the previous face.
    FaceControls::State state = middle(std::nullopt);
    state.index = 0;
    return state;
}

QPointF centre(Action action, const FaceControls::State &state)
{
    // Aims at the real layout for the same bounds and state, so the tests hold no positions of
    // their own that would break when a control moves.
    const FaceControls::Layout layout = FaceControls::layout(Bounds,
                                                             state,
                                                             FaceControls::titleFont());
    switch (action) {
    case Action::PreviousFace:
        return layout.previousFace.center();
    case Action::NextFace:
        return layout.nextFace.center();
    case Action::PreviousLook:
        return layout.previousLook.center();
    case Action::NextLook:
        return layout.nextLook.center();
    }
    return {};
}

} // namespace

TEST(ControlsOverlay, aPressActsOnlyWhenReleasedOverTheSameEnabledControl)
{
    // The middle of Bounds, clear of the controls: a press here is not taken.
    const QPointF face(500, 300);
    struct Case
    {
        const char *name;
        FaceControls::State state;
        std::optional<Action> pressOn; // none: the face
        std::optional<Action> releaseOn;
        // Whether the overlay takes the press. A disabled chevron takes it too, although nothing
        // follows, so the press does not fall through to the face.
        bool held;
        std::optional<Action> action;
    };
    const Case cases[] = {
        {"a click on a chevron", middle(), Action::NextFace, Action::NextFace, true, Action::NextFace},
        {"a click on the look switcher",
         middle(),
         Action::PreviousLook,
         Action::PreviousLook,
         true,
         Action::PreviousLook},
        {"a press that slides off to another control",
         middle(),
         Action::NextFace,
         Action::PreviousFace,
         true,
         std::nullopt},
        {"a press that slides off onto the face",
         middle(),
         Action::NextFace,
         std::nullopt,
         true,
         std::nullopt},
        {"the chevron at the row's end is disabled",
         first(),
         Action::PreviousFace,
         Action::PreviousFace,
         true,
         std::nullopt},
        {"a press on the face is the row's",
         middle(),
         std::nullopt,
         Action::NextFace,
         false,
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControlsOverlay controls;
        // A new overlay is hidden and would refuse the press. Taking presses does not wait for the
        // fade, since no time passes here.
        controls.setVisible(true, MotionTime{});
        // Given as a function, so the overlay has to work out the state only when it needs it.
        const auto state = [&] { return c.state; };
        EXPECT_EQ(controls.press(c.pressOn ? centre(*c.pressOn, c.state) : face, Bounds, state),
                  c.held);
        EXPECT_EQ(controls.holdsPress(), c.held);
        // The release is compared with the control that was pressed. Sliding from the next chevron
        // to the previous one therefore gives no action at all, not that of the control under the
        // pointer.
        EXPECT_EQ(controls.release(c.releaseOn ? centre(*c.releaseOn, c.state) : face,
                                   Bounds,
                                   state),
                  c.action);
        EXPECT_FALSE(controls.holdsPress()) << "a release ends the press";
    }
}

TEST(ControlsOverlay, hiddenControlsTakeNoPressAndNeverAskTheirState)
{
    ControlsOverlay controls;
    int asked = 0;
    const auto state = [&] {
        ++asked;
        return middle();
    };
    // Visibility is tested before the state function is called, which keeps pointer events cheap
    // while nothing is shown.
    EXPECT_FALSE(controls.press(centre(Action::NextFace, middle()), Bounds, state));
    EXPECT_FALSE(controls.holdsPress());
    EXPECT_EQ(asked, 0);

    // A control held while they hide still waits for its release.
    controls.setVisible(true, MotionTime{});
    ASSERT_TRUE(controls.press(centre(Action::NextFace, middle()), Bounds, state));
    controls.setVisible(false, MotionTime{});
    // The held press outlives the hiding, so the click still counts even though a new press would
    // now be refused.
    EXPECT_EQ(controls.release(centre(Action::NextFace, middle()), Bounds, state), Action::NextFace);
}

TEST(ControlsOverlay, theyFadeInAndOutAndReportOnlyARealChange)
{
    ControlsOverlay controls;
    // The overlay has no clock of its own in these calls. Every call passes the moment, so the
    // fade can be checked without waiting.
    const MotionTime start{};
    EXPECT_FALSE(controls.setVisible(false, start));
    EXPECT_EQ(controls.opacity(start), 0);

    EXPECT_TRUE(controls.setVisible(true, start));
    // The target is already visible, so nothing changed, even though the fade is still running.
    // The result tells about the target, not the opacity.
    EXPECT_FALSE(controls.setVisible(true, start + 10ms));
    EXPECT_TRUE(controls.isMoving(start + 100ms));
    // At 150 ms the fade is under way, and by 1 s it is complete and isMoving() is false, so no
    // more frames are needed.
    const qreal halfway = controls.opacity(start + 150ms);
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 1);
    EXPECT_FALSE(controls.isMoving(start + 1s));
    EXPECT_EQ(controls.opacity(start + 1s), 1);

    EXPECT_TRUE(controls.setVisible(false, start + 1s));
    EXPECT_EQ(controls.opacity(start + 2s), 0);
}

TEST(ControlsOverlay, theStateFollowsTheStoreAndTheFacesInk)
{
    DisplayRig rig({"away", "digitalClock", "analogClock"}, "digitalClock");
    Environment env;
    env.notchHeight = 32;
    const QColor themeInk = env.theme.primary.toColor();

    // The ink comes in with an alpha of 80 and goes out with 255: only its colour is taken over.
    FaceControls::State state = ControlsOverlay::state(*rig.faces, QColor(255, 0, 0, 80), env);
    EXPECT_EQ(state.count, 3);
    EXPECT_EQ(state.index, 1);
    EXPECT_EQ(state.ink, QColor(255, 0, 0)) << "the face's ink, always opaque";
    EXPECT_EQ(state.notchHeight, 32);
    EXPECT_TRUE(state.lookTitle) << "the digital clock offers several looks";

    // From index 1 to 0, the "away" face, which has no looks.
    rig.faces->move(-1);
    state = ControlsOverlay::state(*rig.faces, std::nullopt, env);
    EXPECT_EQ(state.index, 0);
    EXPECT_EQ(state.ink.rgb(), themeInk.rgb()) << "no ink of its own: the theme's";
    EXPECT_EQ(state.ink.alpha(), 255);
    EXPECT_FALSE(state.lookTitle) << "a face without looks has no switcher";
}

TEST(ControlsOverlay, theButtonsMoveTheStoreAlongTheRowAndThroughTheLooks)
{
    DisplayRig rig({"away", "digitalClock", "analogClock"}, "digitalClock");
    // Looks are stored for each face, so the face is kept as the key for reading its look before
    // and after.
    const Face clock = rig.faces->currentFace();
    const FaceStyle look = rig.faces->styles().value(clock);

    ControlsOverlay::perform(*rig.faces, Action::NextLook);
    EXPECT_NE(rig.faces->styles().value(clock), look);
    // One step back undoes one step forward, which brings the very look from the start.
    ControlsOverlay::perform(*rig.faces, Action::PreviousLook);
    EXPECT_EQ(rig.faces->styles().value(clock), look);

    // The row has three faces and starts at 1, so this goes to 2 and the next action back to 1,
    // without reaching past either end.
    ControlsOverlay::perform(*rig.faces, Action::NextFace);
    EXPECT_EQ(rig.faces->index(), 2);
    ControlsOverlay::perform(*rig.faces, Action::PreviousFace);
    EXPECT_EQ(rig.faces->index(), 1);
}

TEST(ControlsOverlay, aScreenReaderHearsTheEnabledButtonsAndTheLooksTitle)
{
    // Uses EXPECT only: the ASSERT macros return without a value and would not compile in a lambda
    // that returns a list.
    const auto read = [](const FaceControls::State &state) {
        QStringList read;
        for (const AccessiblePart &part : ControlsOverlay::accessibleParts(Bounds, state)) {
            read.append(part.name);
            // The look's title is the one part that is not a button, as it cannot be pressed.
            EXPECT_EQ(part.role,
                      part.name == QStringLiteral("Bold") ? AccessibleRole::Text
                                                          : AccessibleRole::Button);
            EXPECT_FALSE(part.rect.isEmpty());
        }
        return read;
    };
    // The order is part of the check, since it is the order in which the parts are offered: faces
    // first, then the title between its two buttons.
    EXPECT_EQ(read(middle()),
              (QStringList{"Previous face", "Next face", "Previous look", "Bold", "Next look"}));
    EXPECT_EQ(read(first()), QStringList{"Next face"}) << "the disabled chevron is left out";
}
