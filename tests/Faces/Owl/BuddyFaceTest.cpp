/*
 * Checks the large owl face from three sides: the geometry that the static layout() computes, the
 * mood and caption that status() picks, and the pixels and redraw rate of a face in use. The tests
 * beyond layout fill a JobStore, hand it to a BuddyFace and question the face through an
 * Environment that carries time, theme and widget unit. Time comes from s_now and not from the
 * system clock, so the animation test moves it forward by setting env.now.
 */
#include "Faces/Owl/BuddyFace.h"

#include "Core/Jobs/JobStore.h"
#include "Faces/Kit/Environment.h"
#include "Support/QtPrinters.h"
#include "Support/Render.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// A fixed UTC instant, so results depend neither on the wall clock nor on the time zone of the
// machine.
const QDateTime s_now(QDate(2026, 3, 1), QTime(14, 0), QTimeZone::utc());

// The id is built from the title, so two jobs with the same title also share an id. The start lies
// ten minutes before s_now, at 13:50.
Job job(const QString &title, JobState state)
{
    Job j;
    j.id = QStringLiteral("cmd:") + title;
    j.title = title;
    j.state = state;
    j.started = s_now.addSecs(-600);
    return j;
}

Environment environment()
{
    Environment env;
    env.now = s_now;
    // A still owl keeps the pictures comparable.
    env.isCurrentFace = false;
    return env;
}

} // namespace

TEST(BuddyFace, layoutByShape)
{
    struct Case
    {
        const char *name;
        QSizeF size;
        // The height of a 2×2 widget on the board, or 0 for a face that is not on a board. It
        // decides compactness: 400×100 is a compact row at unit 200, but an ordinary column at
        // unit 0.
        qreal unit;
        qreal typeScale;
        bool compact;
        bool row;
        qreal owlSide;
        qreal fontSize;
    };
    // A board with a 2×2 widget 200 high: one cell is about 100.
    const Case cases[] = {
        {"full screen", {1600, 1000}, 0, 1.0, false, false, 620, 55.8},
        {"full screen, small type", {1600, 1000}, 0, 0.8, false, false, 496, 44.64},
        {"full screen, large type is capped by the height",
         {1600, 1000},
         0,
         1.2,
         false,
         false,
         720,
         64.8},
        {"large type is capped by the width", {600, 1000}, 0, 1.2, false, false, 432, 38.88},
        {"one cell high and wide: a row", {400, 100}, 200, 1.0, true, true, 86, 13},
        {"one cell high and narrow: a compact column", {140, 100}, 200, 1.0, true, false, 74, 8.5},
        {"two cells high: like the full face", {200, 200}, 200, 1.0, false, false, 120, 14},
        {"off a board nothing is compact", {400, 100}, 0, 1.0, false, false, 62, 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The full-screen numbers follow from the height: 0.62 × 1000 gives an owl of 620, and
        // type scale 0.8 makes that 496. Scale 1.2 would give 744, but the owl stops at 0.72 of
        // the shorter side, so 720 here and 432 when the width is 600. The font is 0.09 of the
        // owl, 55.8 for 620. An owl of 62 would get 5.58, yet 14 is expected, so small faces off
        // the compact layouts have a floor.
        const BuddyFace::Layout layout = BuddyFace::layout(QRectF(QPointF(), c.size),
                                                           c.unit,
                                                           c.typeScale);
        EXPECT_EQ(layout.compact, c.compact);
        EXPECT_EQ(layout.row, c.row);
        EXPECT_NEAR(layout.owl.width(), c.owlSide, 1e-6);
        EXPECT_NEAR(layout.owl.height(), c.owlSide, 1e-6);
        EXPECT_NEAR(layout.fontSize, c.fontSize, 1e-6);
        // A row has room beside the owl for two caption lines and so may shrink its text less, to
        // 0.6. Both kinds of column keep one line and may go down to 0.5.
        EXPECT_EQ(layout.lines, c.row ? 2 : 1);
        EXPECT_DOUBLE_EQ(layout.minimumScale, c.row ? 0.6 : 0.5);
        EXPECT_TRUE(QRectF(QPointF(), c.size).contains(layout.owl));
        EXPECT_LE(layout.caption.right(), c.size.width() + 1e-6);
    }
}

TEST(BuddyFace, rowSitsAtTheLeadingEdge)
{
    // The width of 500 is more than the row needs, which shows that the owl stays at the left and
    // is not centred. The caption starts at 100, after the inset of 6, the owl of 86 and a gap of
    // 8, and ends 6 before the right edge.
    const BuddyFace::Layout layout = BuddyFace::layout(QRectF(0, 0, 500, 100), 200, 1.0);
    ASSERT_TRUE(layout.row);
    EXPECT_DOUBLE_EQ(layout.owl.left(), 6);
    EXPECT_DOUBLE_EQ(layout.caption.left(), 6 + 86 + 8);
    EXPECT_DOUBLE_EQ(layout.caption.right(), 494);
}

TEST(BuddyFace, moodAndCaptionFollowJobsBreaksAndNight)
{
    struct Case
    {
        const char *name;
        QList<Job> jobs;
        bool resting;
        bool night;
        MascotMood mood;
        QString caption;
    };
    // The break case also has a running job, so it proves that resting wins over working.
    const Case cases[] = {
        {"quiet by day", {}, false, false, MascotMood::Idle, "All quiet. Coffee time."},
        {"night", {}, false, true, MascotMood::Sleeping, "Night shift. Shh."},
        {"working",
         {job("make", JobState::Running)},
         false,
         false,
         MascotMood::Working,
         "Watching 1 job"},
        {"on a break",
         {job("make", JobState::Running)},
         true,
         false,
         MascotMood::Stretching,
         "Stretch, and look far away."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JobStore jobs;
        for (const Job &j : c.jobs)
            jobs.update(j);
        // The callback reads the case by reference, which is fine because the face lives only for
        // this pass of the loop.
        const BuddyFace face(jobs, [&] { return c.resting; });
        Environment env = environment();
        env.theme = c.night ? Theme::night() : Theme::dark();
        const MascotStatus status = face.status(env);
        EXPECT_EQ(status.mood, c.mood);
        EXPECT_EQ(status.caption, c.caption);
    }
}

TEST(BuddyFace, captionStaysInsideItsFrame)
{
    struct Case
    {
        const char *name;
        QSize size;
        qreal unit;
        QString title;
    };
    const QString longTitle = QStringLiteral(
        "an extremely long build of every package in the monorepo");
    const Case cases[] = {
        {"full face", {800, 500}, 0, "make"},
        {"full face, long caption", {800, 500}, 0, longTitle},
        {"row widget, long caption", {400, 100}, 200, longTitle},
        {"compact column widget, long caption", {140, 100}, 200, longTitle},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JobStore jobs;
        jobs.update(job(c.title, JobState::NeedsYou));
        const BuddyFace face(jobs);
        Environment env = environment();
        env.widgetUnit = c.unit;
        const QImage image = render(c.size, face, env);
        // The bounds of everything that differs from the background, so owl and caption are
        // measured together.
        const QRect ink = inkBounds(image, env.theme.background.toColor());
        ASSERT_FALSE(ink.isEmpty());
        // One pixel on each side must stay background: at 800×500 the ink has to fit in 798×498
        // starting at (1, 1). Ink that touches the border would mean a cut-off caption or owl.
        EXPECT_TRUE(QRect(QPoint(), c.size).adjusted(1, 1, -1, -1).contains(ink));
        // The owl alone would satisfy the bounds check, so the caption is looked for by its
        // colour.
        EXPECT_TRUE(containsColor(image, env.theme.primary.toColor(), 40)) << "no caption";
    }
}

TEST(BuddyFace, redrawsEveryMinuteAndEveryFrameWhileTheOwlMoves)
{
    JobStore jobs;
    BuddyFace face(jobs);
    Environment env = environment();
    EXPECT_EQ(face.nextRedraw(env), Redraw::NextMinute);
    env.isCurrentFace = true;
    EXPECT_EQ(face.nextRedraw(env), Redraw::NextFrame);
    // Reduced motion overrides being the current face, which alone had just asked for every frame.
    face.setReduceMotion(true);
    EXPECT_EQ(face.nextRedraw(env), Redraw::NextMinute);
}

TEST(BuddyFace, aNewMoodAnimatesUntilItRests)
{
    JobStore jobs;
    BuddyFace face(jobs);
    Environment env = environment();
    // Painting once lets the face settle in its quiet mood, so the job added below counts as a
    // change of mood.
    render(QSize(400, 300), face, env);
    EXPECT_EQ(face.nextRedraw(env), Redraw::NextMinute);

    // The host asks before it paints: the new mood alone must ask for frames.
    jobs.update(job("make", JobState::Running));
    EXPECT_EQ(face.nextRedraw(env), Redraw::NextFrame);
    render(QSize(400, 300), face, env);
    // The new mood was painted at s_now, so it must still be moving 300 ms later and be at rest
    // after 2 s. The exact length in between is left open.
    env.now = s_now.addMSecs(300);
    EXPECT_EQ(face.nextRedraw(env), Redraw::NextFrame);
    env.now = s_now.addSecs(2);
    EXPECT_EQ(face.nextRedraw(env), Redraw::NextMinute);
}
