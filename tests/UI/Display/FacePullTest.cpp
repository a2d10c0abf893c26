/*
 * Tests the arithmetic that turns a finger's pull into a row position and a throw into a step. The
 * offset is the current page's place, minus index times page width, plus the drag or, without one,
 * the lean. A separate rule compares the predicted end of a throw with a share of the page size,
 * and predictedEnd() supplies that point from the drag and its speed.
 */
#include "UI/Display/FacePull.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Step = SwipeDetector::Step;

} // namespace

TEST(FacePull, theRowResistsOnlyPastItsEnds)
{
    struct Case
    {
        const char *name;
        QPointF drag;
        QPointF lean;
        int index;
        int count;
        bool offersLooks;
        QPointF expected;
    };
    const QSizeF page(1600, 1000);
    // Past an end the row moves a third of the pull: the last of four faces pulled by -90 gives
    // -30 - 3 * 1600 = -4830. An upright pull moves a quarter, so -200 gives -50, and its small
    // sideways part of 10 is ignored.
    const Case cases[] = {
        {"first face pulled right moves a third", {90, 0}, {}, 0, 4, true, {30, 0}},
        {"middle face pulled right follows the finger", {90, 0}, {}, 1, 4, true, {90 - 1600, 0}},
        {"first face pulled left follows the finger", {-90, 0}, {}, 0, 4, true, {-90, 0}},
        {"last face pulled left moves a third", {-90, 0}, {}, 3, 4, true, {-30 - 3 * 1600, 0}},
        {"one face resists to the right", {90, 0}, {}, 0, 1, true, {30, 0}},
        {"one face resists to the left", {-90, 0}, {}, 0, 1, true, {-30, 0}},
        {"an upright pull moves a face with looks a quarter",
         {10, -200},
         {},
         1,
         4,
         true,
         {-1600, -50}},
        {"a face without looks does not move upright", {10, -200}, {}, 1, 4, false, {-1600, 0}},
        {"the lean stands in while nothing is dragged", {}, {-40, 0}, 1, 4, true, {-40 - 1600, 0}},
        {"the drag wins over the lean", {60, 0}, {-40, 0}, 1, 4, true, {60 - 1600, 0}},
        {"no pull rests on the current page", {}, {}, 2, 4, true, {-3200, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FacePull::offset(c.drag, c.lean, page, c.index, c.count, c.offersLooks),
                  c.expected);
    }
}

TEST(FacePull, aThrowPastAQuarterOfTheWidthOrAFifthOfTheHeightSteps)
{
    struct Case
    {
        const char *name;
        QPointF predicted;
        std::optional<Step> expected;
    };
    const QSizeF page(1600, 1000);
    // On this page a quarter of the width is 400 and a fifth of the height is 200, and both must
    // be exceeded: 401 steps, 400 does not. Left and up count as +1, right and down as -1. The
    // larger axis decides, and a tie such as (-450, 450) goes sideways.
    const Case cases[] = {
        {"thrown left past a quarter: next face", {-480, -100}, Step::face(+1)},
        {"thrown up past a fifth: next look", {-100, -300}, Step::style(+1)},
        {"sideways but short of a quarter: nothing", {-320, -150}, std::nullopt},
        {"thrown right: previous face", {401, 0}, Step::face(-1)},
        {"exactly a quarter is not past it", {-400, 0}, std::nullopt},
        {"thrown down: previous look", {0, 201}, Step::style(-1)},
        {"upright but short of a fifth: nothing", {0, -200}, std::nullopt},
        {"a diagonal counts as sideways", {-450, 450}, Step::face(+1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FacePull::thrown(c.predicted, page), c.expected);
    }
}

TEST(FacePull, aFastShortFlickIsProjectedPastTheThreshold)
{
    const QSizeF page(1600, 1000);
    // 60 points in 50 ms: the finger stopped short, the flick carries on.
    const QPointF predicted = FacePull::predictedEnd({-60, 0}, {-1200, 0});
    // The drag covers only 60 of the 400 needed, so the projection must add more than 340 from the
    // speed of 1200 points a second. With no speed, the same drag does nothing.
    EXPECT_EQ(FacePull::thrown(predicted, page), Step::face(+1));
    EXPECT_EQ(FacePull::thrown(FacePull::predictedEnd({-60, 0}, {}), page), std::nullopt);
}
