/*
 * Checks the break scene's arithmetic, its painting and what it tells a screen reader, as well as
 * the choice of screens it covers. A scene is built from a set of options and takes the time from
 * the environment passed to each call, so a fixed moment makes every result repeatable. Painting,
 * the skip area, the redraw rate and the accessible parts all follow from the same options, and
 * the tests change these to see that they agree. The job store is handed over by pointer and has
 * to outlive the scenes using it.
 */
#include "UI/Breaks/BreakScene.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Look/BrandColors.h"
#include "Faces/Kit/Environment.h"
#include "UI/Breaks/BreakScreenChoice.h"
#include "UI/Render.h"

#include <gtest/gtest.h>

TEST(BreakScene, countdownText)
{
    // Seconds are rounded up before they are split, so 59.2 becomes 60 and reads "1:00", and 0.1
    // still reads "1". Below a minute there is no colon, and a time already past reads "0".
    const std::pair<double, const char *> cases[]
        = {{0.1, "1"}, {59, "59"}, {59.2, "1:00"}, {65, "1:05"}, {300, "5:00"}, {0, "0"}, {-4, "0"}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(BreakScene::countdown(seconds), text) << seconds;
}

TEST(BreakScene, scaleBreathAndDot)
{
    // The scale is 1 at 1440 by 900 and follows the tighter side: 1024 / 1440 = 0.711 is less than
    // 768 / 900 = 0.853. It is held at 1.25, though 2560 by 1440 would allow 1.6.
    EXPECT_DOUBLE_EQ(BreakScene::unit({1440, 900}), 1.0);
    EXPECT_DOUBLE_EQ(BreakScene::unit({2560, 1440}), 1.25);
    EXPECT_NEAR(BreakScene::unit({1024, 768}), 0.711, 0.001);
    EXPECT_NEAR(BreakScene::breath(0, false), 0, 1e-9);
    // Without the flag a breath goes from 0 to its full 1 in four seconds.
    EXPECT_NEAR(BreakScene::breath(4, false), 1, 1e-9);
    EXPECT_NEAR(BreakScene::breath(3, true), 0.5, 1e-9);
    const QPointF start = BreakScene::dotCentre(0, {1000, 1000});
    EXPECT_NEAR(start.x(), 500, 1e-6);
    EXPECT_NEAR(start.y(), 500, 1e-6);
    // After three seconds the dot is 360 to the right of the centre, 0.36 of the side, and at the
    // same height.
    const QPointF later = BreakScene::dotCentre(3, {1000, 1000});
    EXPECT_NEAR(later.x(), 860, 1e-6);
    EXPECT_NEAR(later.y(), 500, 1e-6);
}

// What the scene draws: only the background without content, the arc while
// time is left, the skip control unless the break is strict.
TEST(BreakScene, drawsWhatItsOptionsSay)
{
    const QDateTime now(QDate(2025, 3, 7), QTime(10, 0));
    Environment env;
    env.now = now;
    const QSize size(1440, 900);
    JobStore jobs;
    struct Case
    {
        const char *name;
        bool showsContent;
        double left;
        bool skippable;
        bool yellowArc;
        bool skipArea;
    };
    // The first case is skippable and still has no skip area, because a panel without content
    // offers no control. An ended break loses its arc but can still be skipped.
    const Case cases[] = {
        {"background only", false, 10, true, false, false},
        {"running", true, 10, true, true, true},
        {"ended", true, -1, true, false, true},
        {"strict", true, 10, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BreakScene::Options options;
        // Minus one second puts the end before now.
        options.ends = now.addMSecs(qint64(c.left * 1000));
        options.length = 20;
        options.showsContent = c.showsContent;
        options.skippable = c.skippable;
        options.owl = false;
        options.jobs = &jobs;
        const BreakScene scene(options);
        const QImage image = render(size,
                                    [&](QPainter &p, const QRectF &r) { scene.paint(p, r, env); });
        // The arc starts at the ring's top centre.
        bool yellow = false;
        // The column lies just right of the centre at 720, where the arc begins, and the scan
        // covers the upper half only. The limits on red, green and blue allow for blended edges.
        for (int y = 0; y < 450 && !yellow; ++y) {
            const QColor px = image.pixelColor(721, y);
            yellow = px.red() > 230 && px.green() > 170 && px.blue() < 60;
        }
        EXPECT_EQ(yellow, c.yellowArc);
        EXPECT_EQ(!scene.skipArea(QRectF(0, 0, 1440, 900)).isEmpty(), c.skipArea);
        // The rate depends on the content alone: an ended or strict break still redraws each
        // frame, while a bare background has nothing that moves.
        EXPECT_EQ(scene.nextRedraw(env), c.showsContent ? Redraw::NextFrame : Redraw::Never);
    }
}

TEST(BreakScreenChoice, coversAllButTheDeskScreen)
{
    const QList<ScreenSpot> two = {{"A", QRect(0, 0, 1920, 1080)},
                                   {"B", QRect(1920, 0, 1920, 1080)}};
    struct Case
    {
        const char *name;
        std::optional<QString> skipping;
        QList<ScreenSpot> among;
        QPoint pointer;
        std::optional<ScreenChoice> expected;
    };
    // A choice holds the covered screens, then the main one, both as positions in the full list.
    // With A skipped the main one is therefore 1, although it is the only screen left. If the
    // pointer is on the skipped screen, another takes its place, and with no screen left there is
    // no choice.
    const Case cases[] = {
        {"pointer on the second", std::nullopt, two, {2000, 10}, ScreenChoice{{0, 1}, 1}},
        {"desk display on the second", "B", two, {2000, 10}, ScreenChoice{{0}, 0}},
        {"pointer on the skipped screen", "A", two, {10, 10}, ScreenChoice{{1}, 1}},
        {"the only screen is the desk", "A", {two.first()}, {10, 10}, std::nullopt},
        {"no screens", std::nullopt, {}, {0, 0}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(breakScreens(c.skipping, c.among, c.pointer), c.expected);
    }
}

namespace {

std::vector<QString> namesOf(const std::vector<AccessiblePart> &parts)
{
    std::vector<QString> names;
    for (const AccessiblePart &part : parts)
        names.push_back(part.name);
    return names;
}

} // namespace

// What a screen reader finds on the scene: the ring with the time left, the
// texts as one, a row per listed job, the owl and the skip control, each
// where it is drawn.
TEST(BreakScene, readsItsPiecesWhereTheyAreDrawn)
{
    const QDateTime now(QDate(2025, 3, 7), QTime(10, 0));
    Environment env;
    env.now = now;
    const QRectF bounds(0, 0, 1440, 900);
    JobStore jobs;
    auto job = [&](const char *id, const char *title, JobState state) {
        Job j;
        j.id = QString::fromLatin1(id);
        j.title = QString::fromLatin1(title);
        j.state = state;
        j.started = now.addSecs(-65);
        return j;
    };
    // Build is added first but Deploy is expected before it, since a job that needs the user
    // leads. Docs is done and gets no row.
    jobs.update(job("a", "Build", JobState::Running));
    jobs.update(job("b", "Deploy", JobState::NeedsYou));
    jobs.update(job("c", "Docs", JobState::Done));

    BreakScene::Options options;
    options.ends = now.addMSecs(16'200);
    options.length = 20;
    options.jobs = &jobs;
    options.message = QStringLiteral("Look away");
    const std::vector<AccessiblePart> parts = BreakScene(options).accessibleParts(bounds, env);
    // The 16.2 seconds left are rounded up to 17, and a start 65 seconds ago reads as "1m 5s". The
    // owl's name is asked of its own view, so a new wording there does not break this list.
    const std::vector<QString> expected = {QStringLiteral("Eye break, 17 seconds left"),
                                           QStringLiteral("Rest your eyes, Look away"),
                                           QStringLiteral("Deploy, Needs you"),
                                           QStringLiteral("Build, 1m 5s"),
                                           MascotView(MascotMood::Stretching).accessibleName(env),
                                           QStringLiteral("Skip break")};
    EXPECT_EQ(namesOf(parts), expected);
    // The checks below index into the parts, so a wrong count has to stop the test here.
    ASSERT_EQ(parts.size(), expected.size());
    EXPECT_EQ(parts.back().role, AccessibleRole::Button);
    EXPECT_EQ(parts.back().rect, BreakScene(options).skipArea(bounds));
    EXPECT_TRUE(parts.front().rect.contains(QPointF(720, 300))) << "the ring sits above the middle";
    // The rows lie side by side in the strip at the bottom.
    EXPECT_GT(parts[2].rect.top(), 800);
    // The order on screen matches the order in which the rows are read: Deploy, then Build.
    EXPECT_LT(parts[2].rect.right(), parts[3].rect.left());

    // Strict, without the owl, nothing running, time up.
    options.skippable = false;
    options.owl = false;
    options.kind = BreakKind::Stretch;
    options.ends = now.addSecs(-3);
    // With the message cleared the scene supplies its own text, of which only the beginning is
    // checked.
    options.message.clear();
    JobStore none;
    options.jobs = &none;
    const std::vector<AccessiblePart> strict = BreakScene(options).accessibleParts(bounds, env);
    // Four parts remain: the ring, the texts, one line in place of the job rows, and a note where
    // the skip control was.
    ASSERT_EQ(strict.size(), 4u);
    EXPECT_EQ(strict[0].name, QStringLiteral("Stretch break, 0 seconds left"));
    EXPECT_TRUE(strict[1].name.startsWith(QStringLiteral("Time to stretch, Stand up")));
    EXPECT_EQ(strict[2].name, QStringLiteral("All quiet. I'm watching your desk."));
    EXPECT_EQ(strict[3].name, QStringLiteral("Strict break"));
    // The note is plain text and not a button, so a screen reader does not offer it for pressing.
    EXPECT_EQ(strict[3].role, AccessibleRole::Text);

    // A panel showing only the background has nothing to read.
    options.showsContent = false;
    EXPECT_TRUE(BreakScene(options).accessibleParts(bounds, env).empty());
}
