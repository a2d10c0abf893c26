/*
 * Checks the object that carries the owl and its caption from one status to the next. show() takes
 * a status and the moment it arrives; a different mood starts a spring, which progress(),
 * isChanging() and leaving() then read at whatever moment they are given. The owl inside must run
 * on the same spring, so that picture and caption finish together. Moments are passed in, so
 * nothing here waits for real time.
 */
#include "Faces/Owl/MoodChange.h"

#include "Faces/Kit/Environment.h"
#include "Support/QtPrinters.h"
#include "Support/Render.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// A fixed moment that the tests offset with addMSecs() and addSecs(), so results do not depend on
// when they run.
const QDateTime s_now(QDate(2026, 3, 1), QTime(14, 0), QTimeZone::utc());

MascotStatus idle()
{
    return {MascotMood::Idle, QStringLiteral("All quiet. Coffee time.")};
}

// The count alters the caption alone: working(2) and working(3) are different statuses with the
// same mood.
MascotStatus working(int count)
{
    return {MascotMood::Working, QStringLiteral("Watching %1 jobs").arg(count)};
}

// render() paints anything with a paint() of the item's shape.
struct Owls
{
    // Held by reference, so the MoodChange must outlive this wrapper.
    const MoodChange &change;
    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
    {
        change.paintOwl(painter, bounds, env);
    }
};

} // namespace

TEST(MoodChange, onlyANewMoodStartsAChange)
{
    struct Case
    {
        const char *name;
        QList<MascotStatus> shown;
        bool changing;
    };
    const Case cases[] = {
        {"the first mood appears at once", {idle()}, false},
        {"a new mood changes", {idle(), working(2)}, true},
        {"a new caption in the same mood does not", {working(2), working(3)}, false},
        {"the same status again does not", {idle(), idle()}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new object, because the first status ever shown is treated differently
        // from later ones.
        MoodChange change;
        for (const MascotStatus &status : c.shown)
            change.show(status, s_now);
        EXPECT_EQ(change.isChanging(s_now.addMSecs(100)), c.changing);
        // The latest status counts as shown straight away, even while the change still runs or
        // when just the caption differs.
        EXPECT_EQ(change.shown(), c.shown.last());
        // With idle and then working(2), the idle status is the one leaving 100 ms later.
        if (c.changing) {
            EXPECT_EQ(change.leaving(s_now.addMSecs(100)), c.shown.first());
        }
    }
}

// A spring can pass its target before it settles, so reaching 1 does not mark the end. Once
// settled, progress is exactly 1 and no status is leaving.
TEST(MoodChange, theChangeRunsOnItsSpringAndEnds)
{
    MoodChange change;
    change.show(idle(), s_now);
    change.show(working(2), s_now);
    EXPECT_DOUBLE_EQ(change.progress(s_now), 0);
    EXPECT_GT(change.progress(s_now.addMSecs(200)), 0.3);
    EXPECT_TRUE(change.isChanging(s_now.addMSecs(900)));
    EXPECT_FALSE(change.isChanging(s_now.addMSecs(2000)));
    EXPECT_DOUBLE_EQ(change.progress(s_now.addMSecs(2000)), 1);
    EXPECT_FALSE(change.leaving(s_now.addMSecs(2000)));
}

// The entering caption takes the progress and the leaving one the remainder, both held within 0 to
// 1: at 1.04 the leaving caption gets 0, not -0.04.
TEST(MoodChange, captionsCrossFade)
{
    struct Case
    {
        const char *name;
        double progress;
        bool entering;
        qreal opacity;
    };
    const Case cases[] = {
        {"entering at the start", 0, true, 0},
        {"entering half way", 0.5, true, 0.5},
        {"leaving at the start", 0, false, 1},
        {"leaving at the end", 1, false, 0},
        {"overshoot keeps opacity in range", 1.04, true, 1},
        {"overshoot hides the leaving caption", 1.04, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(MoodChange::opacity(c.progress, c.entering), c.opacity, 1e-9);
    }
}

TEST(MoodChange, theOwlTradesPosesOnTheSameSpring)
{
    MoodChange change;
    Environment env;
    // The owl itself stands still, so a request for the next frame can come from nothing but the
    // mood change.
    env.isCurrentFace = false;
    env.now = s_now;
    change.show(idle(), s_now);
    // Nothing was shown before, so there is no pose to trade and no redraw is wanted.
    EXPECT_EQ(change.owl().nextRedraw(env), Redraw::Never) << "the first mood animated";
    change.show(working(2), s_now);
    EXPECT_EQ(change.owl().mood(), MascotMood::Working);
    env.now = s_now.addMSecs(300);
    EXPECT_EQ(change.owl().nextRedraw(env), Redraw::NextFrame);
    EXPECT_TRUE(change.isChanging(*env.now));
    env.now = s_now.addSecs(3);
    EXPECT_EQ(change.owl().nextRedraw(env), Redraw::Never);
    EXPECT_FALSE(change.isChanging(*env.now));
}

TEST(MoodChange, bothOwlsStayInsideTheirSquareWhileChanging)
{
    MoodChange change;
    change.show(idle(), s_now);
    change.show(working(2), s_now);
    Environment env;
    // At 150 ms the spring is still running, so the entering and the leaving owl share the square.
    env.now = s_now.addMSecs(150);
    env.isCurrentFace = false;
    const QImage image = render(QSize(300, 300), Owls{change}, env);
    const QRect ink = inkBounds(image, env.theme.background.toColor());
    // Empty bounds would say nothing about where the owls lie, so the test stops here if nothing
    // was drawn.
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(QRect(0, 0, 300, 300).contains(ink));
}
