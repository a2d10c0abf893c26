/*
 * Checks the choice a drift step makes between doing nothing, scrolling the drawn picture and
 * leaving the move to a whole repaint. A target is set, motion time passes, and one step is taken
 * with the controls or the row in a given state. The result is read from the return value, the
 * shown drift and the owl's planned rectangle, which have to agree.
 */
#include "UI/Display/DriftStep.h"

#include "UI/Display/OwlPut.h"
#include "UI/Display/SceneRig.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(DriftStep, aStepScrollsWhatIsDrawnUnlessAnythingElseMoves)
{
    struct Case
    {
        const char *name;
        bool controls;
        QPointF lean;
        bool glides;
        DriftStep::Moved moved;
    };
    const Case cases[] = {
        {"the glide has not come a whole point", false, {}, false, DriftStep::Moved::Not},
        {"only the picture moves", false, {}, true, DriftStep::Moved::Scrolled},
        {"the controls show", true, {}, true, DriftStep::Moved::Whole},
        {"the row is pulled", false, {30, 0}, true, DriftStep::Moved::Whole},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SceneRig rig;
        OwlPut owlPut;
        DriftStep step(rig.view, rig.drift, rig.controls, rig.scene, rig.plan, owlPut);
        rig.view.show();
        rig.plan.setOwl({rig.clock.now(), rig.clock.now(), QRect(900, 500, 60, 60)});
        rig.controls.setVisible(c.controls, rig.motion());
        rig.row.setLean(c.lean);
        step.setTarget({2, 0});
        EXPECT_EQ(step.target(), QPointF(2, 0));
        // Three seconds bring the glide to its target two points to the right. With 0 ms it still
        // stands at its start, so there is no whole point to step.
        rig.advance(c.glides ? 3s : 0ms);
        EXPECT_EQ(step.step(rig.motion()), c.moved);
        // Only a scroll moves the picture along, the owl drawn with it; a
        // whole repaint moves it later.
        const bool scrolled = c.moved == DriftStep::Moved::Scrolled;
        EXPECT_EQ(rig.drift.shown(), scrolled ? QPoint(2, 0) : QPoint());
        ASSERT_TRUE(rig.plan.owl());
        // A scroll of (2, 0) takes the owl's left edge from 900 to 902. Were the rectangle left
        // behind, the next owl frame would be planned beside the drawn owl.
        EXPECT_EQ(rig.plan.owl()->rect.topLeft(), scrolled ? QPoint(902, 500) : QPoint(900, 500));
        rig.view.hide();
    }
}
