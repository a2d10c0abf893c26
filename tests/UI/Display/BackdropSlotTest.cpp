/*
 * Checks how the slot passes on to its backdrop what decides whether it moves. The static
 * environment() works out whether the backdrop is seen, and sync() and setReduceMotion() bring a
 * settings-driven view up to date. The slot also takes other items, and then view() is null.
 */
#include "UI/Display/BackdropSlot.h"

#include "Faces/Backdrops/AmbientBackdrop.h"
#include "Faces/Backdrops/BackdropView.h"
#include "Faces/Kit/Environment.h"
#include "Support/BackdropRig.h"
#include "UI/Display/PacedItem.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

struct Fixture : BackdropRig
{
    // Chosen before view() builds from the same settings, so the view starts out with an ambient
    // backdrop.
    Fixture() { defaults.setString("backdrop", "aurora"); }
    std::unique_ptr<BackdropView> view()
    {
        return std::make_unique<BackdropView>(defaults, power, reselection);
    }
};

} // namespace

TEST(BackdropSlot, theBackdropRestsWhileTheFaceInFrontCoversIt)
{
    const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
    struct Case
    {
        const char *name;
        bool current;
        bool covered;
        bool seen;
    };
    const Case cases[] = {
        {"seen", true, false, true},
        {"covered", true, true, false},
        {"the display is not seen", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Environment env;
        env.isCurrentFace = c.current;
        // Seen needs both: the face is current and does not cover the backdrop. The given time is
        // passed on in every case.
        const Environment told = BackdropSlot::environment(env, c.covered, now);
        EXPECT_EQ(told.isCurrentFace, c.seen);
        EXPECT_EQ(told.now, now);
    }
}

TEST(BackdropSlot, theSettingsDrivenBackdropFollowsThePictureTheNightAndLessMotion)
{
    Fixture f;
    BackdropSlot slot;
    EXPECT_FALSE(slot.movesByFrame({}));
    // Less motion asked before the backdrop came still reaches it.
    slot.setReduceMotion(true);
    BackdropView *view = slot.set(f.view());
    ASSERT_EQ(view, slot.view());
    ASSERT_NE(view->ambient(), nullptr);
    EXPECT_FALSE(view->ambient()->isPlaying());
    slot.setReduceMotion(false);
    EXPECT_TRUE(view->ambient()->isPlaying());
    EXPECT_TRUE(slot.movesByFrame({}));

    // Either reason alone stops the motion, an environment that is not current or a false last
    // argument. Only with both in order does it play again.
    Environment covered;
    covered.isCurrentFace = false;
    slot.sync({800, 600}, 2, covered, true);
    EXPECT_FALSE(view->ambient()->isPlaying());
    slot.sync({800, 600}, 2, {}, false);
    EXPECT_FALSE(view->ambient()->isPlaying());
    slot.sync({800, 600}, 2, {}, true);
    EXPECT_TRUE(view->ambient()->isPlaying());
    // Under the night theme the ambient backdrop is gone, not just paused, so view->ambient() must
    // be checked for null.
    Environment night;
    night.theme = Theme::night();
    slot.sync({800, 600}, 2, night, true);
    EXPECT_EQ(view->ambient(), nullptr);

    // Any other item takes its place and learns nothing of the settings.
    slot.set(std::make_unique<PacedItem>(Redraw::NextFrame));
    EXPECT_EQ(slot.view(), nullptr);
    EXPECT_TRUE(slot.movesByFrame({}));
    EXPECT_FALSE(slot.isOpaque({}));
    // Nothing to expect here: the call only has to get by without a view.
    slot.sync({800, 600}, 2, {}, true);
}
