/*
 * Checks how a note becomes a page of text: surrounding whitespace is dropped, the type is fitted
 * to the screen, and a note with nothing left shows a message instead. The last test follows a
 * note from the stored settings into the face.
 */
#include "Faces/Note/NoteFace.h"

#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Faces/Builder/FaceView.h"
#include "Faces/Kit/Environment.h"
#include "Support/ManualClock.h"
#include "Support/Render.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QSizeF screen(1600, 1000);

TEST(NoteFaceTest, TrimsOnlyTheEnds)
{
    EXPECT_EQ(NoteFace::trimmed(u"\n\n  Back at 3pm \n"_qs), u"Back at 3pm"_qs);
    EXPECT_EQ(NoteFace::trimmed(u"Lunch\nBack soon"_qs), u"Lunch\nBack soon"_qs);
    EXPECT_TRUE(NoteFace::trimmed(u" \n\t "_qs).isEmpty());
}

TEST(NoteFaceTest, TextSizeFollowsHeightAndShrinksToAFloor)
{
    struct Case
    {
        const char *name;
        QString text;
        qreal scale;
        qreal low;
        qreal high;
    };
    // At a height of 1000 the full size is 300. A short note reaches it, a scale of 1.2 takes it
    // to 360, and a long text stops shrinking at 0.15 of it, which is 45.
    const qreal full = 0.3 * screen.height();
    const Case cases[] = {
        {"one word", u"Lunch"_qs, 1.0, full, full},
        {"one word, large type", u"Lunch"_qs, 1.2, full * 1.2, full * 1.2},
        {"sentence", u"Back at three, knock if urgent"_qs, 1.0, full * 0.15, full * 0.99},
        {"paragraph", QString(u"word "_qs).repeated(400), 1.0, full * 0.15, full * 0.15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qreal size = NoteFace::fittedSize(c.text, screen, c.scale);
        EXPECT_GE(size, c.low - 0.01);
        EXPECT_LE(size, c.high + 0.01);
    }
}

TEST(NoteFaceTest, EmptyNoteShowsTheMessageAndANoteShowsItself)
{
    NoteFace face;
    Environment env;
    const QColor background = env.theme.background.toColor();
    const QImage empty = render(screen.toSize(), face, env);
    EXPECT_FALSE(inkBounds(empty, background).isEmpty());

    // Trimming leaves nothing of this note, so its picture must equal the empty one pixel for
    // pixel.
    face.setNote(u"  \n  "_qs);
    EXPECT_EQ(render(screen.toSize(), face, env), empty);

    face.setNote(u"Back at 3pm"_qs);
    const QImage note = render(screen.toSize(), face, env);
    // At a width of 1600 the text has to lie between 112 and 1488, give or take 2 pixels.
    const QRect ink = inkBounds(note, background);
    EXPECT_NE(note, empty);
    // Centred, within the padding.
    EXPECT_GE(ink.left(), 0.07 * screen.width() - 2);
    EXPECT_LE(ink.right(), 0.93 * screen.width() + 2);
    EXPECT_NEAR(ink.center().x(), screen.width() / 2, 0.05 * screen.width());
}

TEST(NoteFaceTest, FaceBuilderShowsTheStoredNoteLive)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    JobStore jobs;
    ManualClock clock;
    FaceView view(Face::Note, std::nullopt, {jobs}, defaults, clock);
    auto *note = dynamic_cast<NoteFace *>(view.item());
    ASSERT_NE(note, nullptr);
    // The key is set after the view is built, so the note has to arrive by a change and not by a
    // read at construction.
    defaults.setString(NoteFace::Key, u"Gone fishing"_qs);
    EXPECT_EQ(note->note(), u"Gone fishing"_qs);
}

} // namespace
