/*
 * Tests how FrameSchedule merges the redraw wishes of several sources into one next frame. Sources
 * go in through add(), the owl through addOwl(), and the result is read as the soonest redraw, the
 * shortest hold among sources that move by the frame, and the wait before drawing. A moving row
 * asks for frames without any wait. The owl is added last, because its pace depends on what the
 * other sources already asked for.
 */
#include "UI/Display/FrameSchedule.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Hold = std::optional<std::chrono::milliseconds>;

// 12:00:00 plus `ms`.
QDateTime at(qint64 ms)
{
    return QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC).addMSecs(ms);
}

// Copies the hold into the callback, so it stays valid after the case's values are gone.
FrameSchedule::FrameHold fixed(std::chrono::milliseconds hold)
{
    return [hold] { return hold; };
}

} // namespace

TEST(FrameSchedule, theSoonestSourceWinsAndFramesWaitNoLongerThanTheQuickest)
{
    struct Source
    {
        Redraw redraw;
        std::chrono::milliseconds hold;
    };
    struct Case
    {
        const char *name;
        bool rowMoves;
        std::vector<Source> sources;
        Redraw next;
        Hold hold;
        std::chrono::milliseconds wait;
    };
    // The 5 ms holds on sources by the second or minute are bait: they are the shortest in their
    // cases, so a hold of 50 ms or none shows that they were not counted. With a moving row the 40
    // ms hold is still reported, but the wait is 0.
    const Case cases[] = {
        {"nothing asks", false, {}, Redraw::Never, std::nullopt, 0ms},
        {"a face by the minute", false, {{Redraw::NextMinute, 5ms}}, Redraw::NextMinute, {}, 0ms},
        {"a face by the second over a backdrop by the minute",
         false,
         {{Redraw::NextSecond, 5ms}, {Redraw::NextMinute, 5ms}},
         Redraw::NextSecond,
         {},
         0ms},
        {"a backdrop by the frame under a face by the second",
         false,
         {{Redraw::NextSecond, 5ms}, {Redraw::NextFrame, 50ms}},
         Redraw::NextFrame,
         50ms,
         50ms},
        {"two sources by the frame: the quicker pace",
         false,
         {{Redraw::NextFrame, 40ms}, {Redraw::NextFrame, 100ms}},
         Redraw::NextFrame,
         40ms,
         40ms},
        {"a moving row runs at the screen's rate", true, {}, Redraw::NextFrame, {}, 0ms},
        {"a moving row ignores the sources' pace",
         true,
         {{Redraw::NextFrame, 40ms}},
         Redraw::NextFrame,
         40ms,
         0ms},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrameSchedule frames(c.rowMoves);
        for (const Source &source : c.sources)
            frames.add(source.redraw, fixed(source.hold));
        EXPECT_EQ(frames.next(), c.next);
        EXPECT_EQ(frames.hold(), c.hold);
        EXPECT_EQ(frames.wait(), c.wait);
        // No owl was added, so this stays false even when a source or the row moves by the frame.
        EXPECT_FALSE(frames.onlyOwlMoves());
    }
}

TEST(FrameSchedule, aSourceIsAskedItsPaceOnlyWhenItMovesByTheFrame)
{
    int asked = 0;
    // Counts its calls, because a pace is asked for only when it matters: sources by the second or
    // never must leave the count at 0.
    const FrameSchedule::FrameHold counted = [&] {
        ++asked;
        return 50ms;
    };
    FrameSchedule frames(false);
    frames.add(Redraw::NextSecond, counted);
    frames.add(Redraw::Never, counted);
    EXPECT_EQ(asked, 0);
    frames.add(Redraw::NextFrame, counted);
    EXPECT_EQ(asked, 1);
}

TEST(FrameSchedule, theOwlsFramesComeNoSoonerThanItsOwnPaceAndCatchTheTurn)
{
    struct Case
    {
        const char *name;
        std::optional<Redraw> face; // none: no face asks
        std::chrono::milliseconds faceHold;
        Redraw owl;
        std::chrono::milliseconds owlHold;
        qint64 nowMs; // past 12:00:00
        // True when the owl moves by the frame and no other source does. A face by the second or
        // minute beside it does not change that.
        bool onlyOwl;
        Redraw next;
        Hold hold;
    };
    // With a face by the second or minute, the owl's hold is cut to land 1 ms after the face's
    // turn: at 950 ms the second turns in 50, giving 51, and at 59,960 ms the minute turns in 40,
    // giving 41. At 500 ms the turn is 500 away, so the owl's own 80 is shorter and stays. At 999
    // ms the cut would give 2, which is raised to OwlFrame.
    const Case cases[] = {
        {"the owl alone, at its own pace",
         {},
         0ms,
         Redraw::NextFrame,
         80ms,
         0,
         true,
         Redraw::NextFrame,
         80ms},
        {"the owl alone never outpaces 30 frames a second",
         {},
         0ms,
         Redraw::NextFrame,
         5ms,
         0,
         true,
         Redraw::NextFrame,
         FrameSchedule::OwlFrame},
        {"a still owl adds nothing",
         Redraw::NextMinute,
         0ms,
         Redraw::Never,
         80ms,
         0,
         false,
         Redraw::NextMinute,
         {}},
        {"beside a face by the frame the owl does not move alone",
         Redraw::NextFrame,
         60ms,
         Redraw::NextFrame,
         80ms,
         0,
         false,
         Redraw::NextFrame,
         60ms},
        {"beside a quick face the owl keeps its own floor",
         Redraw::NextFrame,
         10ms,
         Redraw::NextFrame,
         80ms,
         0,
         false,
         Redraw::NextFrame,
         10ms},
        // 12:00:00.500: the second turns in 500 ms, past the owl's 80 ms.
        {"a face by the second far from its turn",
         Redraw::NextSecond,
         0ms,
         Redraw::NextFrame,
         80ms,
         500,
         true,
         Redraw::NextFrame,
         80ms},
        {"a face by the second just before its turn",
         Redraw::NextSecond,
         0ms,
         Redraw::NextFrame,
         80ms,
         950,
         true,
         Redraw::NextFrame,
         51ms},
        {"right at the turn the frame still waits one owl frame",
         Redraw::NextSecond,
         0ms,
         Redraw::NextFrame,
         80ms,
         999,
         true,
         Redraw::NextFrame,
         FrameSchedule::OwlFrame},
        {"a face by the minute waits for the minute's turn",
         Redraw::NextMinute,
         0ms,
         Redraw::NextFrame,
         80ms,
         59'960,
         true,
         Redraw::NextFrame,
         41ms},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrameSchedule frames(false);
        if (c.face)
            frames.add(*c.face, fixed(c.faceHold));
        // Must follow add(): the owl's hold is worked out against the face already in the
        // schedule. A face by the frame at 60 or 10 ms keeps its own hold, because the owl's 80 is
        // slower.
        frames.addOwl(c.owl, fixed(c.owlHold), at(c.nowMs));
        EXPECT_EQ(frames.onlyOwlMoves(), c.onlyOwl);
        EXPECT_EQ(frames.next(), c.next);
        EXPECT_EQ(frames.hold(), c.hold);
    }
}

TEST(FrameSchedule, theOwlIsNotAskedItsPaceWhenAQuickerSourceAlreadyRules)
{
    int asked = 0;
    FrameSchedule frames(false);
    // This source already runs at OwlFrame, the shortest hold the owl can get. Nothing the owl
    // answers could shorten it, so its callback is not called.
    frames.add(Redraw::NextFrame, fixed(FrameSchedule::OwlFrame));
    frames.addOwl(
        Redraw::NextFrame,
        [&] {
            ++asked;
            return 80ms;
        },
        at(0));
    EXPECT_EQ(asked, 0);
    // The owl's slower 80 ms must not lengthen the hold already set.
    EXPECT_EQ(frames.hold(), FrameSchedule::OwlFrame);
}
