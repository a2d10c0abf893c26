/*
 * Checks the away face in two ways: static helpers are compared with tables of expected values,
 * and whole faces are rendered into images whose pixels are read back. Tests of a whole face fill
 * a JobStore, build an AwayFace on it and hand it an Environment with the time, the theme and what
 * else the face must respect. The face keeps following the store after it is built, so a test can
 * change a job and look at the same face again. Time moves only when a test sets it, which makes
 * fades repeatable.
 */
#include "Faces/Away/AwayFace.h"

#include "Core/Jobs/JobStore.h"
#include "Core/Look/Theme.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Owl/MascotCorner.h"
#include "Support/QtPrinters.h"
#include "Support/Render.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Fixed and in UTC, so results depend neither on the moment of the run nor on the time zone of the
// machine.
const QDateTime s_now(QDate(2026, 3, 1), QTime(9, 5), QTimeZone::utc());

// Makes a job that started ten minutes before s_now. A finished one ended a minute before it, so
// it ran for nine; in other states the end stays unset. The id comes from the title: the same
// title again means the same job in a new state, and jobs that stand side by side need different
// titles.
Job job(const QString &title, JobState state, bool quiet = false)
{
    Job j;
    j.id = QStringLiteral("cmd:") + title;
    j.title = title;
    j.state = state;
    j.started = s_now.addSecs(-600);
    if (isFinished(state))
        j.ended = s_now.addSecs(-60);
    j.quiet = quiet;
    return j;
}

// Holds the time at s_now and leaves all but the night flag at its defaults. A test that depends
// on being the current face, or on an area to keep clear, sets that itself.
Environment environment(bool night = false)
{
    Environment env;
    env.now = s_now;
    env.theme.isNight = night;
    return env;
}

QColor pixel(const QImage &image, QPoint at)
{
    // fromRgb() ignores the alpha in the pixel, so the colour is always opaque.
    return QColor::fromRgb(image.pixel(at));
}

// Compares channel by channel and leaves out alpha. The tolerance absorbs rounding: 0.7 × 255 is
// 178.5, which may end up as 178 or 179.
bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(AwayFace, listLayoutFollowsTheFrame)
{
    struct Case
    {
        const char *name;
        QSizeF size;
        qreal scale;
        int jobs;
        AwayFace::ListLayout expected;
    };
    // At 1080 high a lone row is 0.3 × 1080 = 324 tall. Six rows of 131.04 take 786.24 together;
    // from seven jobs on, that height is divided by 5.5, five rows and half a row for the overflow
    // line, which gives 142.9527.
    const Case cases[] = {
        {"one job is as tall as allowed", {1920, 1080}, 1, 1, {75.6, 324, 118.8, 1, false}},
        {"six jobs all fit", {1920, 1080}, 1, 6, {75.6, 131.04, 55.0368, 6, false}},
        {"seven jobs show five and the overflow line",
         {1920, 1080},
         1,
         7,
         {75.6, 142.9527, 60.0401, 5, true}},
        {"forty jobs show five", {1920, 1080}, 1, 40, {75.6, 142.9527, 60.0401, 5, true}},
        {"a narrow face caps the title by its width", {400, 1080}, 1, 1, {75.6, 324, 28, 1, false}},
        {"a tiny face at a large scale", {60, 40}, 1.2, 9, {3.36, 6.272, 2.63424, 4, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AwayFace::ListLayout got = AwayFace::listLayout(c.size, c.scale, c.jobs);
        // The clock is 0.07 of the height times the scale: 0.07 × 40 × 1.2 = 3.36 on the tiny
        // face. The tolerance covers the rounded numbers in the table.
        EXPECT_NEAR(got.clock, c.expected.clock, 0.01);
        EXPECT_NEAR(got.rowHeight, c.expected.rowHeight, 0.01);
        // A title is 0.42 of its row, 0.42 × 131.04 = 55.0368, until a cap applies. For a lone row
        // that would be 136.08, but the height allows 0.11 × 1080 = 118.8 and a width of 400 only
        // 0.07 × 400 = 28.
        EXPECT_NEAR(got.title, c.expected.title, 0.01);
        EXPECT_EQ(got.shown, c.expected.shown);
        EXPECT_EQ(got.overflow, c.expected.overflow);
    }
}

TEST(AwayFace, captionJoinsStateProgressAndDetail)
{
    struct Case
    {
        const char *name;
        Job job;
        QString expected;
    };
    Job progress = job("a", JobState::Running);
    // Rounding would turn this into 46%, so the expected 45% tells the two apart.
    progress.progress = 0.456;
    Job detailed = job("b", JobState::Failed);
    detailed.detail = QStringLiteral("exit 1");
    Job both = job("c", JobState::Running);
    both.progress = 1.0;
    both.detail = QStringLiteral("tests");
    Job battery = job("d", JobState::Running);
    // Replaces the id made from the title. The state stays Running, so only the id can turn the
    // caption into "Charging".
    battery.id = QStringLiteral("battery");
    const Case cases[] = {
        {"state alone", job("x", JobState::Running), "Running"},
        {"progress is truncated", progress, "Running · 45%"},
        {"detail follows", detailed, "Failed · exit 1"},
        {"all three", both, "Running · 100% · tests"},
        {"the battery charges", battery, "Charging"},
        {"needs you", job("y", JobState::NeedsYou), "Needs you"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AwayFace::caption(c.job), c.expected);
    }
}

TEST(AwayFace, clockNeverShowsSecondsOrADayPeriod)
{
    // The 41 seconds are there to show up if they leak into the text. The hour differs too: twelve
    // hours drop the leading zero, twenty-four keep it.
    const QDateTime moment(QDate(2026, 3, 1), QTime(9, 5, 41), QTimeZone::utc());
    EXPECT_EQ(AwayFace::clockText(moment, ClockHours::Twelve), "9:05");
    EXPECT_EQ(AwayFace::clockText(moment, ClockHours::TwentyFour), "09:05");
}

TEST(AwayFace, lookOfTintAndSignal)
{
    struct Case
    {
        const char *name;
        AwayTint tint;
        AwaySignal signal;
        bool night;
        QColor background;
        QColor primary;
        QColor halo;
    };
    const Theme day = Theme::dark();
    // The same palette with only the flag changed, so a difference between day and night comes
    // from isNight alone.
    Theme night = Theme::dark();
    night.isNight = true;
    const QColor clear = Qt::transparent;
    // Calm leaves the palette alone whatever the signal. A flood puts the tint in the background
    // and changes the text to suit, black by day and a tinted tone at night. A halo leaves
    // background and text as they were and carries the tint in its own colour.
    const Case cases[] = {
        {"calm keeps the palette",
         AwayTint::Calm,
         AwaySignal::Flood,
         false,
         clear,
         day.primary.toColor(),
         clear},
        {"flood takes the tint",
         AwayTint::NeedsYou,
         AwaySignal::Flood,
         false,
         RGB{1.0, 0.7, 0.0}.toColor(),
         Qt::black,
         clear},
        {"flood at night",
         AwayTint::Failed,
         AwaySignal::Flood,
         true,
         RGB{0.4, 0.05, 0.06}.toColor(),
         RGB{0.95, 0.45, 0.42}.toColor(),
         clear},
        {"a day halo glows in the background colour",
         AwayTint::NeedsYou,
         AwaySignal::Halo,
         false,
         clear,
         day.primary.toColor(),
         RGB{1.0, 0.7, 0.0}.toColor()},
        {"a night halo glows in the text colour",
         AwayTint::NeedsYou,
         AwaySignal::Halo,
         true,
         clear,
         night.primary.toColor(),
         RGB{0.85, 0.6, 0.18}.toColor()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AwayFace::Look look = AwayFace::Look::of(c.tint, c.signal, c.night ? night : day);
        EXPECT_EQ(look.background, c.background);
        EXPECT_EQ(look.primary, c.primary);
        EXPECT_EQ(look.halo, c.halo);
    }
}

TEST(AwayFace, onlyJobsThatAreNotQuietTintAndCover)
{
    struct Case
    {
        const char *name;
        QList<Job> jobs;
        AwayTint tint;
    };
    // In the last case the failed job goes in first, so simply taking the first job's tint would
    // not pass.
    const Case cases[] = {
        {"no jobs", {}, AwayTint::Calm},
        {"running only", {job("a", JobState::Running)}, AwayTint::Calm},
        {"a quiet finished job among running ones",
         {job("a", JobState::Running), job("b", JobState::Failed, true)},
         AwayTint::Calm},
        {"needs you wins over failed",
         {job("a", JobState::Failed), job("b", JobState::NeedsYou)},
         AwayTint::NeedsYou},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JobStore store;
        for (const Job &j : c.jobs)
            store.update(j);
        AwayFace face(store);
        EXPECT_EQ(face.tint(), c.tint);
        // A new face uses the flood signal, so here a tint alone decides whether the backdrop is
        // covered and whether the face brings its own ink.
        EXPECT_EQ(face.coversBackdrop(), c.tint != AwayTint::Calm);
        EXPECT_EQ(face.ink(environment()).has_value(), c.tint != AwayTint::Calm);
        EXPECT_EQ(face.jobs().size(), c.jobs.size()) << "quiet jobs are listed too";
        // A halo leaves the backdrop visible, so even a tinted face must neither claim to cover it
        // nor override the ink.
        face.setSignal(AwaySignal::Halo);
        EXPECT_FALSE(face.coversBackdrop());
        EXPECT_FALSE(face.ink(environment()));
    }
}

TEST(AwayFace, redrawsOnlyAsOftenAsTheJobsNeed)
{
    struct Case
    {
        const char *name;
        QList<Job> jobs;
        AwaySignal signal;
        bool current;
        bool reduceMotion;
        Redraw expected;
    };
    // The fastest need decides. A breathing halo wants each frame, a running job's time each
    // second, and the clock, which shows no seconds, each minute. The first two count only while
    // the face is the current one.
    const Case cases[] = {
        {"nothing running", {}, AwaySignal::Flood, true, false, Redraw::NextMinute},
        {"a running job ticks its time",
         {job("a", JobState::Running)},
         AwaySignal::Flood,
         true,
         false,
         Redraw::NextSecond},
        {"not on screen, the minute is enough",
         {job("a", JobState::NeedsYou)},
         AwaySignal::Flood,
         false,
         false,
         Redraw::NextMinute},
        {"finished jobs do not tick",
         {job("a", JobState::Done)},
         AwaySignal::Flood,
         true,
         false,
         Redraw::NextMinute},
        {"a halo breathes",
         {job("a", JobState::Failed)},
         AwaySignal::Halo,
         true,
         false,
         Redraw::NextFrame},
        {"a halo holds still with reduce motion",
         {job("a", JobState::Failed)},
         AwaySignal::Halo,
         true,
         true,
         Redraw::NextMinute},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JobStore store;
        for (const Job &j : c.jobs)
            store.update(j);
        // A new face for each case has not been drawn before, so no fade is under way that would
        // ask for frames itself.
        AwayFace face(store);
        face.setSignal(c.signal);
        face.setReduceMotion(c.reduceMotion);
        Environment env = environment();
        env.isCurrentFace = c.current;
        EXPECT_EQ(face.nextRedraw(env), c.expected);
    }
}

TEST(AwayFace, aNewTintFadesInButANewSignalShowsAtOnce)
{
    JobStore store;
    store.update(job("a", JobState::Running));
    AwayFace face(store);
    Environment env = environment();
    // Off screen neither a halo nor a running job speeds up the redraws, so a NextFrame below can
    // only come from the fade.
    env.isCurrentFace = false;
    const QSize size(320, 180);
    const QPoint corner(2, 2);
    const QColor red = RGB{0.75, 0.13, 0.15}.toColor();

    // Drawn calm first, so that the failure is a change to fade into. A face whose first drawing
    // is already tinted shows the full colour at once.
    render(size, face, env);
    store.update(job("a", JobState::Failed));
    EXPECT_EQ(face.nextRedraw(env), Redraw::NextFrame);
    // Part of the way through, the corner must differ from both the old and the new colour, by
    // more than 3 in at least one channel. At 900 ms the fade is over and the slow redraws return.
    env.now = s_now.addMSecs(400);
    const QColor halfway = pixel(render(size, face, env), corner);
    EXPECT_FALSE(near(halfway, red));
    EXPECT_FALSE(near(halfway, env.theme.background.toColor()));
    env.now = s_now.addMSecs(900);
    EXPECT_TRUE(near(pixel(render(size, face, env), corner), red));
    EXPECT_EQ(face.nextRedraw(env), Redraw::NextMinute);

    // The time stays at 900 ms while the signal goes to halo and back, so the full red at the end
    // proves that switching it starts no fade.
    face.setSignal(AwaySignal::Halo);
    EXPECT_EQ(face.nextRedraw(env), Redraw::NextMinute) << "a halo off screen does not breathe";
    face.setSignal(AwaySignal::Flood);
    EXPECT_TRUE(near(pixel(render(size, face, env), corner), red));
}

TEST(AwayFace, drawsInsideItsMarginsWhateverTheJobs)
{
    struct Case
    {
        const char *name;
        QSize size;
        int jobs;
        QString title;
        bool night;
    };
    // Without a space there is nowhere to break between words, so the text has to be cut to fit.
    const QString hostile = QString(10000, QLatin1Char('W'));
    const Case cases[] = {
        {"no jobs", {1920, 1080}, 0, {}, false},
        {"one job", {1920, 1080}, 1, QStringLiteral("Deploying"), false},
        {"forty jobs", {1920, 1080}, 40, QStringLiteral("Build"), false},
        {"a title of ten thousand characters", {1920, 1080}, 2, hostile, false},
        {"a small face at night", {320, 200}, 3, hostile, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JobStore store;
        for (int i = 0; i < c.jobs; ++i) {
            // The id is made from the number before the title is replaced, so forty jobs with one
            // title stay forty jobs.
            Job j = job(QString::number(i), JobState::Running);
            j.title = c.title;
            j.detail = c.title;
            j.progress = 0.5;
            store.update(j);
        }
        const AwayFace face(store);
        const Environment env = environment(c.night);
        const QImage image = render(c.size, face, env);
        const QRect ink = inkBounds(image, env.theme.background.toColor());
        ASSERT_FALSE(ink.isEmpty()) << "nothing drawn";
        // The list keeps its side margins; the empty clock is centred.
        const int inset = c.jobs ? int(0.06 * c.size.width()) - 1 : 0;
        // At 1920 wide the inset is int(115.2) − 1 = 114, which leaves a pixel of slack for
        // rounding; at 320 it is 18.
        EXPECT_TRUE(QRect(QPoint(), c.size).adjusted(inset, 0, -inset, 0).contains(ink))
            << rectText(ink);
    }
}

TEST(AwayFace, rowsKeepClearOfTheOwlsCorner)
{
    JobStore store;
    // The titles must be long enough to reach the trailing corner, or there would be nothing to
    // cut short on that side.
    for (int i = 0; i < 6; ++i)
        store.update(
            job(QStringLiteral("Job with a rather long title %1").arg(i), JobState::Running));
    const AwayFace face(store);
    const QSize size(1280, 800);
    const QRectF all(QPointF(), size);
    for (const MascotPlace place : {MascotPlace::BottomTrailing, MascotPlace::BottomLeading}) {
        SCOPED_TRACE(rawValue(place).toStdString());
        Environment env = environment();
        env.keepClear = MascotCorner::owlRect(all, place);
        const QImage image = render(size, face, env);
        // Rounds outwards, so pixels the owl's rectangle covers only partly must be free of ink as
        // well.
        const QRect owl = env.keepClear.toAlignedRect();
        EXPECT_TRUE(inkBounds(image.copy(owl), env.theme.background.toColor()).isEmpty());
        // Without the owl the same corner holds a row's text.
        const QImage bare = render(size, face, environment());
        EXPECT_FALSE(inkBounds(bare.copy(owl), env.theme.background.toColor()).isEmpty());
    }
}

TEST(Environment, aLineIsCutShortOnTheSideOfWhatLiesOverIt)
{
    const QRectF line(100, 500, 800, 40);
    struct Case
    {
        const char *name;
        QRectF over;
        QRectF kept;
    };
    // The line runs from 100 to 900. Something starting at 820 leaves 820 − 100 = 720 of it;
    // something ending at 160 moves the start there and leaves 740. The second case shares the
    // horizontal range but ends at 400, above the line's top at 500, so nothing is cut.
    const Case cases[] = {
        {"nothing over it", {}, line},
        {"above the line", {820, 300, 100, 100}, line},
        {"at its trailing end", {820, 480, 100, 100}, {100, 500, 720, 40}},
        {"at its leading end", {60, 480, 100, 100}, {160, 500, 740, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clearOf(line, c.over), c.kept);
    }
}

TEST(AwayFace, floodFillsTheFaceAndTheHaloGlowsAtTheEdges)
{
    JobStore store;
    store.update(job("a", JobState::NeedsYou));
    AwayFace face(store);
    Environment env = environment();
    // Keeps the halo from breathing, so its brightness at the edge is steady.
    env.isCurrentFace = false;
    const QSize size(400, 240);
    const QColor amber = RGB{1.0, 0.7, 0.0}.toColor();

    EXPECT_TRUE(near(pixel(render(size, face, env), {200, 230}), amber));

    face.setSignal(AwaySignal::Halo);
    const QImage halo = render(size, face, env);
    const QColor edge = pixel(halo, {200, 1});
    EXPECT_GT(edge.red(), 100) << "the glow reaches the edge";
    EXPECT_GT(edge.green(), 70);
    // A quarter of the way down, the glow must have faded to within 4 of the background in each
    // channel.
    EXPECT_TRUE(near(pixel(halo, {200, 60}), env.theme.background.toColor(), 4))
        << "the middle keeps the palette";
}
