/*
 * Tests one press from touch to release and the row position that follows from it. Positions and
 * times go in through press(), move() and release(), and release() answers with a tap, a step or
 * neither. The row's place is set separately: retarget() takes in the current pull or a new page,
 * and offset() reads the place at a given time. Time is passed in by the caller, so nothing here
 * waits.
 */
#include "UI/Display/FaceRow.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Step = SwipeDetector::Step;
const QSizeF Page(1000, 600);

} // namespace

TEST(FaceRow, aReleaseIsATapAThrowOrADragThatSpringsBack)
{
    struct Case
    {
        const char *name;
        QList<QPointF> path; // from (500, 300), 10 ms apart
        std::chrono::milliseconds hold;
        bool tap;
        std::optional<Step> step;
    };
    // A hold adds time between the last move and the release. Without it, 140 points left in 30 ms
    // is a throw; with 300 ms, a drag of 60 springs back, while 300 still steps because it is over
    // a quarter of the 1000-point page.
    const Case cases[] = {
        {"a press that barely moves is a tap", {{505, 303}}, 0ms, true, std::nullopt},
        {"a quick throw left steps to the next face",
         {{470, 300}, {420, 300}, {360, 300}},
         0ms,
         false,
         Step::face(+1)},
        {"a quick throw right steps back",
         {{530, 300}, {580, 300}, {640, 300}},
         0ms,
         false,
         Step::face(-1)},
        {"a throw up steps to the next look",
         {{500, 270}, {500, 220}, {500, 160}},
         0ms,
         false,
         Step::style(+1)},
        // Held still for long, the speed is gone: only the distance counts.
        {"a short drag held still springs back",
         {{470, 300}, {440, 300}},
         300ms,
         false,
         std::nullopt},
        {"a long drag held still steps", {{400, 300}, {200, 300}}, 300ms, false, Step::face(+1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FaceRow row;
        MotionTime now{};
        row.press({500, 300}, now);
        for (const QPointF &at : c.path) {
            now += 10ms;
            row.move(at, now);
        }
        now += c.hold;
        // Releases at the last point of the path, so the distance does not change and only the
        // hold can alter the speed.
        const std::optional<FaceRow::Release> release = row.release(c.path.last(), now, Page);
        ASSERT_TRUE(release);
        EXPECT_EQ(release->tap, c.tap);
        EXPECT_EQ(release->step, c.step);
        EXPECT_EQ(row.drag(), QPointF()) << "the drag ends with the press";
        EXPECT_FALSE(row.isPressed());
        EXPECT_FALSE(row.release(c.path.last(), now, Page)) << "only one release per press";
    }
}

TEST(FaceRow, theRowFollowsTheDragOnlyPastTheStartAndSpringsToANewPlace)
{
    FaceRow row;
    MotionTime now{};
    // Without a spring the row is placed at once: page 1 of a 1000-point width stands at -1000.
    row.retarget({1, 3, false}, Page, now, std::nullopt);
    EXPECT_EQ(row.offset(Page, now), QPointF(-1000, 0));

    row.press({500, 300}, now);
    EXPECT_FALSE(row.move({510, 300}, now + 10ms)) << "under the drag start";
    EXPECT_TRUE(row.move({560, 300}, now + 20ms));
    row.retarget({1, 3, false}, Page, now, std::nullopt);
    // Once the drag has started it counts from the press at 500, not from where the threshold was
    // crossed, so the row is moved by the full 60.
    EXPECT_EQ(row.offset(Page, now), QPointF(60 - 1000, 0));
    EXPECT_TRUE(row.isPulled());
    row.release({560, 300}, now + 20ms, Page);

    // Moved to the next page: the row springs from where it stood.
    now += 20ms;
    // The release cleared the drag, yet the row must not jump: the spring begins at the -940 last
    // shown and ends at -2000.
    row.retarget({2, 3, false}, Page, now, FaceRow::Spring);
    EXPECT_EQ(row.offset(Page, now), QPointF(60 - 1000, 0));
    EXPECT_TRUE(row.isMoving(now));
    const MotionTime later = now + 5s;
    EXPECT_FALSE(row.isMoving(later));
    EXPECT_EQ(row.offset(Page, later), QPointF(-2000, 0));
}

TEST(FaceRow, theLeanMovesTheRowUntilADragTakesOver)
{
    FaceRow row;
    const MotionTime now{};
    EXPECT_TRUE(row.setLean({-40, 0}));
    EXPECT_FALSE(row.setLean({-40, 0})) << "unchanged";
    // Index 0 of 2 leaning left has a neighbour on that side, so the lean of -40 is applied in
    // full.
    row.retarget({0, 2, false}, Page, now, std::nullopt);
    EXPECT_EQ(row.offset(Page, now), QPointF(-40, 0));
    row.press({500, 300}, now);
    row.move({400, 300}, now + 10ms);
    row.retarget({0, 2, false}, Page, now, std::nullopt);
    // The drag replaces the lean and is not added to it, which would give -140.
    EXPECT_EQ(row.pull(), QPointF(-100, 0));
}
