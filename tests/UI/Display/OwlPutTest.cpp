/*
 * Checks how the owl's picture is composed over a kept copy of what lies under it, and how little
 * of it is sent to the window. A put callback records the frames, so the tests can compare their
 * size, place and pixels. What is sent depends on the frames before it: an unchanged picture sends
 * nothing, a changed one sends the changed part, and a hidden, moved or failed one makes the next
 * frame whole.
 */
#include "UI/Display/OwlPut.h"

#include <QPainter>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// A frame as the callback got it, with the window position of its top left pixel.
struct Sent
{
    QImage frame;
    QPoint at;
};

// A put that records what it was sent, or refuses while `refuse` is set.
struct PutRig
{
    QWindow window;
    OwlPut owl;
    QList<Sent> sent;
    bool refuse = false;
    int layersPainted = 0;
    QColor owlColor = Qt::white;
    // Measured in the view like the corner, so with the corner at 100, 100 the spot starts at 10,
    // 10 in the frame.
    QRect owlSpot{110, 110, 20, 20};

    PutRig()
    {
        // A refusal returns before anything is recorded, so `sent` counts accepted frames only.
        // The callback holds `this`, so a rig has to stay where it was made.
        owl.setPut([this](QWindow &, const QImage &frame, const QPoint &at) {
            if (refuse)
                return false;
            sent.append({frame, at});
            return true;
        });
    }

    // Puts one frame as if the view lay at 5, 5 in its window: a corner at 100, 100 goes to 105,
    // 105. The layers are counted to show whether the kept copy was used.
    bool put(const QRect &corner = {100, 100, 60, 60})
    {
        return owl.put(
            window,
            corner,
            1.0,
            corner.topLeft() + QPoint(5, 5),
            [this](QPainter &painter) {
                ++layersPainted;
                painter.fillRect(QRect(0, 0, 400, 400), Qt::darkBlue);
            },
            [this](QPainter &painter) { painter.fillRect(owlSpot, owlColor); });
    }
};

} // namespace

TEST(OwlPut, onlyWhatDiffersFromTheFrameOnTheWindowIsSent)
{
    PutRig rig;
    ASSERT_TRUE(rig.put());
    ASSERT_EQ(rig.sent.size(), 1);
    EXPECT_EQ(rig.sent[0].frame.size(), QSize(60, 60)) << "the first frame whole";
    EXPECT_EQ(rig.sent[0].at, QPoint(105, 105));
    // Pixel 15, 15 of the frame is 115, 115 in the view, inside the owl's spot; 2, 2 is 102, 102,
    // where only the layers show.
    EXPECT_EQ(rig.sent[0].frame.pixelColor(15, 15), QColor(Qt::white));
    EXPECT_EQ(rig.sent[0].frame.pixelColor(2, 2), QColor(Qt::darkBlue));
    EXPECT_TRUE(rig.owl.isShown());
    EXPECT_TRUE(rig.owl.isAhead());

    // The same picture again: nothing to send, and the window still shows it.
    ASSERT_TRUE(rig.put());
    EXPECT_EQ(rig.sent.size(), 1);

    // The owl blinks: only its changed square goes.
    rig.owlColor = Qt::yellow;
    ASSERT_TRUE(rig.put());
    ASSERT_EQ(rig.sent.size(), 2);
    EXPECT_EQ(rig.sent[1].frame.size(), QSize(20, 20));
    // The spot's 110, 110 in the view plus the window offset of 5, 5.
    EXPECT_EQ(rig.sent[1].at, QPoint(115, 115));
    EXPECT_EQ(rig.sent[1].frame.pixelColor(0, 0), QColor(Qt::yellow));

    EXPECT_EQ(rig.layersPainted, 1) << "what lies under the owl is painted once";
}

TEST(OwlPut, aFrameIsSentWholeOnceTheWindowMayShowSomethingElse)
{
    struct Case
    {
        const char *name;
        std::function<void(PutRig &)> between;
        QRect corner;
    };
    // In the first two cases the second frame has the very pixels of the first: the moved owl sits
    // at 130 - 120 = 10 in its corner, as it did at 110 - 100. Comparing pictures alone would send
    // nothing, so the hidden state or the new place has to force the whole frame.
    const Case cases[] = {
        {"the square was painted over", [](PutRig &rig) { rig.owl.hide(); }, {100, 100, 60, 60}},
        {"the owl moved", [](PutRig &rig) { rig.owlSpot.translate(20, 0); }, {120, 100, 60, 60}},
        {"a put failed",
         [](PutRig &rig) {
             rig.refuse = true;
             rig.owlColor = Qt::red;
             EXPECT_FALSE(rig.put());
             EXPECT_FALSE(rig.owl.isShown());
             rig.refuse = false;
         },
         {100, 100, 60, 60}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PutRig rig;
        ASSERT_TRUE(rig.put());
        c.between(rig);
        ASSERT_TRUE(rig.put(c.corner));
        // The refused put left no record, so the count is two in the last case as well.
        ASSERT_EQ(rig.sent.size(), 2);
        EXPECT_EQ(rig.sent[1].frame.size(), QSize(60, 60));
        EXPECT_EQ(rig.sent[1].at, c.corner.topLeft() + QPoint(5, 5));
    }
}

TEST(OwlPut, whatLiesUnderTheOwlIsPaintedAgainOnlyWhereItChanged)
{
    PutRig rig;
    QImage target(200, 200, QImage::Format_RGB32);
    target.fill(Qt::black);
    QPainter painter(&target);
    int painted = 0;
    QColor under = Qt::green;
    const auto layers = [&](QPainter &onto) {
        ++painted;
        onto.fillRect(QRect(0, 0, 200, 200), under);
    };
    const QRect corner(100, 100, 60, 60);
    rig.owl.paintUnder(painter, corner, 1.0, layers);
    under = Qt::red;
    // The colour has changed but nobody called forgetUnder, so the old copy is used and the layers
    // are not asked.
    rig.owl.paintUnder(painter, corner, 1.0, layers);
    EXPECT_EQ(painted, 1);
    rig.owl.forgetUnder(QRegion(0, 0, 50, 50));
    rig.owl.paintUnder(painter, corner, 1.0, layers);
    EXPECT_EQ(painted, 1) << "a change elsewhere keeps the copy";
    // Overlaps the corner only from 150 to 159 each way, which is enough to drop the copy.
    rig.owl.forgetUnder(QRegion(150, 150, 50, 50));
    rig.owl.paintUnder(painter, corner, 1.0, layers);
    EXPECT_EQ(painted, 2);
    painter.end();
    // This point lies outside the forgotten region and is red all the same, so the whole square
    // was painted anew and not just the overlap.
    EXPECT_EQ(target.pixelColor(120, 120), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(90, 90), QColor(Qt::black)) << "only the square is copied";
}
