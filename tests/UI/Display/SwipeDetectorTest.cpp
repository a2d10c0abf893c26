/*
 * Checks how scroll distances become at most one step per gesture, first on the detector alone,
 * then through the monitor that takes Qt scroll phases. The detector tests pass plain distances,
 * negative for left and up, and compare the step returned by each feed and the lean left after the
 * last. The monitor tests pass phases, pixel distances and times and collect what the callback
 * reports, so the number of reports is tested along with their content.
 */
#include "UI/Display/SwipeDetector.h"
#include "UI/Display/ScrollSwipeMonitor.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Step = SwipeDetector::Step;

struct Scroll
{
    // Starts a new gesture: the travel so far is dropped and a step may fire again.
    bool began;
    double dx;
    double dy;
};

} // namespace

TEST(SwipeDetector, oneGestureGivesAtMostOneStepPastItsThreshold)
{
    struct Case
    {
        const char *name;
        std::vector<Scroll> scrolls;
        std::vector<std::optional<Step>> expected;
        // Expected after the last scroll: zero once a step has fired, otherwise the travel along
        // the main axis, so (2, -30) leaves (0, -30). A slanted pull such as (50, -70) leaves zero
        // too.
        QPointF lean;
    };
    // Travel adds up within a gesture: -40 and -20 make -60, past 50, so the second scroll fires.
    // The third gives nothing because the gesture has already fired.
    const Case cases[] = {
        {"40 left then 20 more fires once past 50",
         {{true, -40, 0}, {false, -20, 0}, {false, -30, 0}},
         {std::nullopt, Step::face(+1), std::nullopt},
         {}},
        {"to the right is the previous face",
         {{true, 30, 5}, {false, 25, 0}},
         {std::nullopt, Step::face(-1)},
         {}},
        {"exactly 50 is not past the threshold", {{true, -50, 0}}, {std::nullopt}, {-50, 0}},
        {"up past 60 is the next look", {{true, 0, -61}}, {Step::style(+1)}, {}},
        {"down past 60 is the previous look", {{true, 10, 70}}, {Step::style(-1)}, {}},
        {"70 up with 50 sideways is no step and leans nothing",
         {{true, 50, -70}},
         {std::nullopt},
         {}},
        {"sideways wins when it is the longer travel", {{true, -55, -54}}, {Step::face(+1)}, {}},
        {"a new gesture starts its travel afresh",
         {{true, -45, 0}, {true, -45, 0}},
         {std::nullopt, std::nullopt},
         {-45, 0}},
        {"a new gesture may fire again",
         {{true, -60, 0}, {true, -60, 0}},
         {Step::face(+1), Step::face(+1)},
         {}},
        {"a short upright pull leans upright", {{true, 2, -30}}, {std::nullopt}, {0, -30}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SwipeDetector detector;
        std::vector<std::optional<Step>> steps;
        for (const Scroll &s : c.scrolls)
            steps.push_back(detector.feed(s.began, s.dx, s.dy));
        EXPECT_EQ(steps, c.expected);
        EXPECT_EQ(detector.lean(), c.lean);
    }
}

TEST(ScrollSwipeMonitor, onlyTrackpadGesturesCountAndTravelFollowsTheFingers)
{
    using Phase = Qt::ScrollPhase;
    struct Event
    {
        Phase phase;
        QPointF pixelDelta;
        // When false, the distance is negated to get the fingers' travel: (30, 0) counts as 30 to
        // the left, as does (-30, 0) with this set.
        bool inverted;
        // Without phases, the time since the previous event splits gestures: 100 ms continues one,
        // 151 ms begins another.
        quint64 ms;
    };
    struct Case
    {
        const char *name;
        std::vector<Event> events;
        // One entry per callback, not per event: the wheel and momentum events add none, while
        // begin and end each add an empty step.
        std::vector<std::optional<Step>> steps;
    };
    const Case cases[] = {
        {"fingers left without natural scrolling: next face",
         {{Qt::NoScrollPhase, {30, 0}, false, 1000}, {Qt::NoScrollPhase, {30, 0}, false, 1010}},
         {std::nullopt, Step::face(+1)}},
        {"fingers left with natural scrolling: next face",
         {{Qt::NoScrollPhase, {-30, 0}, true, 1000}, {Qt::NoScrollPhase, {-30, 0}, true, 1010}},
         {std::nullopt, Step::face(+1)}},
        {"a pause longer than the gap begins a new gesture",
         {{Qt::NoScrollPhase, {60, 0}, false, 1000},
          {Qt::NoScrollPhase, {60, 0}, false, 1100},
          {Qt::NoScrollPhase, {60, 0}, false, 1251}},
         {Step::face(+1), std::nullopt, Step::face(+1)}},
        {"a mouse wheel has no pixel distance and is ignored",
         {{Qt::NoScrollPhase, {0, 0}, false, 1000}},
         {}},
        {"inertial scrolling after the fingers lift is ignored",
         {{Qt::ScrollBegin, {}, false, 1000},
          {Qt::ScrollUpdate, {20, 0}, false, 1010},
          {Qt::ScrollMomentum, {200, 0}, false, 1020}},
         {std::nullopt, std::nullopt}},
        {"phases: the end resets, the next begin starts afresh",
         {{Qt::ScrollBegin, {}, false, 1000},
          {Qt::ScrollUpdate, {0, 40}, false, 1010},
          {Qt::ScrollEnd, {}, false, 1020},
          {Qt::ScrollBegin, {}, false, 1030},
          {Qt::ScrollUpdate, {0, 40}, false, 1040}},
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {"phases: fingers up is the next look",
         {{Qt::ScrollBegin, {}, false, 1000}, {Qt::ScrollUpdate, {0, 70}, false, 1010}},
         {std::nullopt, Step::style(+1)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::optional<Step>> steps;
        ScrollSwipeMonitor monitor(
            [&steps](std::optional<Step> step, QPointF) { steps.push_back(step); });
        for (const Event &e : c.events)
            monitor.feed({e.phase, e.pixelDelta, e.inverted, e.ms});
        EXPECT_EQ(steps, c.steps);
    }
}

TEST(ScrollSwipeMonitor, leanFollowsTheFingersUntilTheGestureFiresOrEnds)
{
    std::vector<QPointF> leans;
    ScrollSwipeMonitor monitor(
        [&leans](std::optional<Step>, QPointF lean) { leans.push_back(lean); });
    monitor.feed({Qt::NoScrollPhase, {20, 0}, false, 1000});
    monitor.feed({Qt::NoScrollPhase, {20, 0}, false, 1010});
    // The scrolls around this call are only 10 ms apart, so the time gap would not split them.
    // Ending the gesture reports a zero lean and drops the 40 travelled; otherwise the next 40
    // would make 80 and fire at once.
    monitor.endGesture();
    monitor.feed({Qt::NoScrollPhase, {40, 0}, false, 1020});
    monitor.feed({Qt::NoScrollPhase, {40, 0}, false, 1030});
    EXPECT_EQ(leans, (std::vector<QPointF>{{-20, 0}, {-40, 0}, {}, {-40, 0}, {}}));
}
