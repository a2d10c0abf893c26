/*
 * Checks the rules that decide how much of a display is repainted: whether the time shown has
 * turned, how a change becomes a region to paint, and when the owl has to be painted with it.
 * Where a region function may answer with nothing, that means the whole widget is to be repainted.
 * Much of this is plain arithmetic on rectangles and moments, so the tests need neither a widget
 * nor a clock.
 */
#include "UI/Display/RepaintPlan.h"

#include "Faces/Kit/Regions.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// In UTC, so the moments do not depend on the time zone of the machine.
QDateTime at(int minute, int second, int ms = 0)
{
    return QDateTime(QDate(2026, 3, 4), QTime(10, minute, second, ms), QTimeZone::utc());
}

const QRect Widget(0, 0, 1000, 600);
// Reaches 8 past the widget on each side: 1000 + 16 by 600 + 16.
const QRect Page(-8, -8, 1016, 616);

} // namespace

TEST(RepaintPlan, thePictureTurnsByTheSecondOrTheMinuteItAsksFor)
{
    struct Case
    {
        const char *name;
        Redraw steady;
        QDateTime shown;
        QDateTime now;
        bool turned;
        bool nextTurn;
    };
    // A turn depends on the second or minute of the clock, not on the time gone by: 7.900 to 8.010
    // is 110 ms and turns, 7.100 to 7.900 is 800 ms and does not. A skipped second or minute still
    // turns, but it is not the next turn.
    const Case cases[] = {
        {"same second", Redraw::NextSecond, at(5, 7, 100), at(5, 7, 900), false, false},
        {"the next second", Redraw::NextSecond, at(5, 7, 900), at(5, 8, 10), true, true},
        {"a second skipped", Redraw::NextSecond, at(5, 7), at(5, 9), true, false},
        {"a second on within the minute", Redraw::NextMinute, at(5, 7), at(5, 8), false, false},
        {"the next minute", Redraw::NextMinute, at(5, 59), at(6, 0), true, true},
        {"a minute skipped", Redraw::NextMinute, at(5, 59), at(7, 0), true, false},
        {"a still picture never turns", Redraw::Never, at(5, 7), at(9, 0), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RepaintPlan plan;
        plan.setSteady(c.steady);
        // Has to be asked before setShownAt, and holds even for a picture that never turns.
        EXPECT_TRUE(plan.turned(c.now)) << "nothing shown yet";
        plan.setShownAt(c.shown);
        EXPECT_EQ(plan.turned(c.now), c.turned);
        EXPECT_EQ(plan.isNextTurn(c.shown, c.now), c.nextTurn);
    }
}

TEST(RepaintPlan, aChangeIsRoundedOutAndTheWholePageIsLeftToAWholeRepaint)
{
    const QRegion digits = QRegion(300, 200, 100, 80) + QRegion(500, 200, 100, 80);
    const std::optional<QRegion> turn = RepaintPlan::turnDamage(digits, Page, Widget);
    ASSERT_TRUE(turn);
    // Each part grows by one pixel on every side, so 300, 200 of 100 × 80 becomes 299, 199 of 102
    // × 82.
    EXPECT_EQ(*turn, QRegion(299, 199, 102, 82) + QRegion(499, 199, 102, 82));
    EXPECT_FALSE(RepaintPlan::turnDamage(QRegion(Page), Page, Widget));
    // Grown, it would start at 989, 589 and run past the edge; cut at 1000 and 600, 11 pixels are
    // left each way.
    EXPECT_EQ(RepaintPlan::turnDamage(QRegion(990, 590, 40, 40), Page, Widget),
              QRegion(989, 589, 11, 11))
        << "cut to the widget";

    RepaintPlan plan;
    EXPECT_EQ(plan.frameDamage(digits, Page, Widget), turn);
    EXPECT_FALSE(plan.frameDamage(QRegion(Page), Page, Widget));
    // Many scattered changes are sent as a few rectangles.
    QRegion sparks;
    // Forty columns 24 apart and ten rows 50 apart give 400 squares that do not touch, all inside
    // the widget.
    for (int i = 0; i < 400; ++i)
        sparks += QRect(10 + (i % 40) * 24, 10 + (i / 40) * 50, 4, 4);
    const std::optional<QRegion> frame = plan.frameDamage(sparks, Page, Widget);
    ASSERT_TRUE(frame);
    EXPECT_LE(frame->rectCount(), RepaintPlan::FrameDamageRects);
    // Joining may add pixels but must not lose one, or a stale spot would stay on the screen.
    EXPECT_TRUE((sparks - *frame).isEmpty());
}

TEST(RepaintPlan, aFrameOfScatteredDustRepaintsLittleMoreThanTheDust)
{
    // Motes strewn over the page, as the dust of a lyric line that gathers:
    // each rectangle costs the screen little next to the pixels between.
    QRegion dust;
    // A fixed start, so that a failure can be repeated.
    quint32 seed = 7;
    const auto next = [&seed](int below) {
        // The product wraps at 32 bits, as unsigned numbers do. The low eight bits of such a
        // sequence repeat soon, so the next line shifts them out.
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(below));
    };
    for (int i = 0; i < 350; ++i)
        dust += QRect(next(Widget.width() - 4), next(Widget.height() - 4), 4, 4);
    RepaintPlan plan;
    const std::optional<QRegion> frame = plan.frameDamage(dust, Page, Widget);
    ASSERT_TRUE(frame);
    EXPECT_TRUE((dust - *frame).isEmpty());
    qint64 grown = 0;
    // Measured against the dust with its one pixel border, since that much is painted anyway: a
    // lone mote of 4 × 4 counts as 6 × 6 = 36.
    for (const QRect &part : Regions::grown(dust, 1))
        grown += qint64(part.width()) * part.height();
    qint64 area = 0;
    for (const QRect &part : *frame)
        area += qint64(part.width()) * part.height();
    // The 350 motes come to 350 × 36 = 12,600 pixels at most, so the limit is 75,600 at most,
    // about an eighth of the widget's 600,000.
    EXPECT_LE(area, 6 * grown) << "not joined into a few rectangles over the empty screen";
}

TEST(RepaintPlan, aMovingBackdropsFrameIsWholeWhenItChangesTooMuch)
{
    const QRegion faces(400, 200, 100, 100);
    // With no region known for the backdrop, the answer is the widget itself, not an empty
    // optional as from frameDamage.
    EXPECT_EQ(RepaintPlan::backdropFrameDamage(faces, std::nullopt, Page, Widget), QRegion(Widget));
    EXPECT_EQ(RepaintPlan::backdropFrameDamage(faces, QRegion(Page), Page, Widget), QRegion(Widget));
    // A small change is joined to the faces' region as it is, without the extra pixel that
    // turnDamage adds.
    EXPECT_EQ(RepaintPlan::backdropFrameDamage(faces, QRegion(0, 0, 100, 20), Page, Widget),
              faces + QRegion(0, 0, 100, 20));
}

TEST(RepaintPlan, theOwlIsDrawnOverWhatChangesUnderItOrWhenItsPictureIsDue)
{
    const QRect corner(840, 440, 150, 150);
    const QRect otherCorner(10, 440, 150, 150);
    struct Case
    {
        const char *name;
        std::optional<QRect> shownIn;
        bool shows;
        bool due;
        QRegion region;
        QRegion expected;
    };
    const QRegion digits(300, 200, 100, 80);
    // The corner is added whole or not at all: the change at 800, 400 overlaps it by only 20 × 20
    // and still brings all of it. An owl that moved or leaves also needs its old square painted,
    // or its picture would stay there.
    const Case cases[] = {
        {"elsewhere, not due", corner, true, false, digits, digits},
        {"elsewhere, due", corner, true, true, digits, digits + corner},
        {"a change reaching under it",
         corner,
         true,
         false,
         QRegion(800, 400, 60, 60),
         QRegion(800, 400, 60, 60) + corner},
        {"moved from the other corner",
         otherCorner,
         true,
         true,
         digits,
         digits + corner + otherCorner},
        {"leaving", corner, false, false, digits, digits + corner},
        {"never shown and hidden", std::nullopt, false, false, digits, digits},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RepaintPlan plan;
        if (c.shownIn)
            plan.setOwl({at(5, 0), at(5, 1), *c.shownIn});
        QRegion region = c.region;
        // A hidden owl has an empty rectangle, so the square to uncover has to come from the plan.
        plan.addOwl(region, c.shows ? corner : QRect(), c.shows, [&] { return c.due; });
        EXPECT_EQ(region, c.expected);
    }

    RepaintPlan plan;
    const auto calm = [] { return false; };
    EXPECT_TRUE(plan.owlDue(corner, at(5, 0), calm)) << "never drawn";
    plan.setOwl({at(5, 0), at(5, 1), corner});
    // The picture is set to change one second after it was drawn. Half a second on it is not due,
    // and at exactly that second it is.
    EXPECT_FALSE(plan.owlDue(corner, at(5, 0, 500), calm));
    EXPECT_TRUE(plan.owlDue(corner, at(5, 1), calm)) << "its picture changes";
    EXPECT_TRUE(plan.owlDue(corner, at(5, 0, 500), [] { return true; })) << "its mood changes";
    EXPECT_TRUE(plan.owlDue(otherCorner, at(5, 0, 500), calm)) << "it moved";
    plan.moveOwl({3, -2});
    EXPECT_EQ(plan.owl()->rect, corner.translated(3, -2));
}

TEST(RepaintPlan, aTicksPartsThatLieCloseGoAsOneRectangle)
{
    struct Case
    {
        const char *name;
        QRegion region;
        int rects;
    };
    const QRegion seconds(600, 300, 120, 100);
    const QRegion owl(840, 440, 150, 150);
    // The digits are 20 apart. Joining the seconds and the owl covers 390 × 290, but joining the
    // opposite corners would cover 990 × 590, nearly the whole widget, so those stay two.
    const Case cases[] = {
        {"one part", seconds, 1},
        {"the seconds and the owl below them", seconds + owl, 1},
        {"the digits of a clock", QRegion(300, 300, 120, 100) + QRegion(440, 300, 120, 100), 1},
        {"cards at opposite corners", QRegion(0, 0, 100, 80) + owl, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRegion merged = RepaintPlan::merged(c.region, Widget);
        EXPECT_EQ(merged.rectCount(), c.rects);
        EXPECT_TRUE((c.region - merged).isEmpty());
    }
}
