/*
 * Checks how a note is sized, trimmed and drawn on a board card. Size and line limits are tested
 * as plain numbers, the rest by comparing rendered pictures, where an empty set of changed pixels
 * means two notes look the same. The full note face is held against the widget in the same way.
 */
#include "Faces/Widgets/Media/NoteWidget.h"

#include "Faces/Kit/Environment.h"
#include "Faces/Note/NoteFace.h"
#include "Support/Render.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {

constexpr qreal Unit = 200;

Environment board()
{
    Environment env;
    env.widgetUnit = Unit;
    return env;
}

} // namespace

// The full size is the smaller of 0.3 u and 0.42 of the height inside the padding. At 100 that is
// 0.42 × 58 = 24.36; at 200 it would be 66.36, so 60 wins; at 10 nothing is left. Above a height
// of 300, eight lines are allowed instead of three.
TEST(NoteWidgetTest, SizesFromTheWidget)
{
    struct Case
    {
        QSizeF size;
        qreal full;
        int lines;
    };
    const Case cases[] = {
        {{200, 100}, 0.42 * (100 - 0.21 * Unit), 3},
        {{400, 200}, 0.3 * Unit, 3},
        {{200, 300}, 0.3 * Unit, 3},
        {{200, 301}, 0.3 * Unit, 8},
        {{200, 10}, 0, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(rectText(QRectF(QPointF(), c.size)));
        EXPECT_NEAR(NoteWidget::fullSize(c.size, Unit), c.full, 1e-9);
        EXPECT_EQ(NoteWidget::maximumLines(c.size, Unit), c.lines);
    }
}

TEST(NoteWidgetTest, LongNotesShrinkToTheirLinesButNotPastThirtyPercent)
{
    const QSizeF area(300, 120);
    const qreal full = 60;
    EXPECT_EQ(NoteWidget::fittedSize("Back at 3", area, full, 3), full);
    const QString paragraph
        = "Out for lunch with the design team, back around half past two, ring if it is urgent";
    const qreal shrunk = NoteWidget::fittedSize(paragraph, area, full, 3);
    EXPECT_LT(shrunk, full);
    EXPECT_GE(shrunk, full * NoteWidget::MinimumScale);
    const QString endless = paragraph.repeated(20);
    // Shrinking stops at the floor even for a text this long.
    EXPECT_EQ(NoteWidget::fittedSize(endless, area, full, 3), full * NoteWidget::MinimumScale);
}

TEST(NoteWidgetTest, EmptyNoteShowsTheHintAndBlankEndsAreNotShown)
{
    const QSize size(400, 200);
    const QColor background = board().theme.background.toColor();
    NoteWidget empty(" \n\t\n ");
    NoteWidget none;
    const QImage hint = render(size, empty, board());
    EXPECT_FALSE(inkBounds(hint, background).isEmpty());
    // A note of blanks has to look the same as no note.
    EXPECT_TRUE(changedPixels(hint, render(size, none, board())).isEmpty());

    NoteWidget plain("Back at 3pm");
    NoteWidget padded("\n\n  Back at 3pm \n\n");
    const QImage shown = render(size, plain, board());
    EXPECT_TRUE(changedPixels(shown, render(size, padded, board())).isEmpty());
    EXPECT_FALSE(changedPixels(shown, hint).isEmpty());
    EXPECT_TRUE(containsColor(shown, board().theme.primary.toColor(), 10));

    // Two lines stay two lines: the second starts below the first.
    NoteWidget twoLines("Back\nat 3pm");
    const QImage broken = render(size, twoLines, board());
    EXPECT_GT(inkBounds(broken, background).height(), inkBounds(shown, background).height());
}

TEST(NoteWidgetTest, TheNoteFaceDrawsItOnABoard)
{
    NoteFace face(true);
    face.setNote("Back at 3pm");
    NoteWidget widget("Back at 3pm");
    const QSize size(400, 200);
    EXPECT_TRUE(changedPixels(render(size, face, board()), render(size, widget, board())).isEmpty());
    NoteFace full;
    full.setNote("Back at 3pm");
    // Without the flag the face draws differently, which shows that the comparison above is able
    // to fail.
    EXPECT_FALSE(
        changedPixels(render(size, full, board()), render(size, widget, board())).isEmpty());
}
