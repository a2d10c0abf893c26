/*
 * Runs the display's root widget over fakes and checks what reaches the rest of the program: the
 * palette, the drift, the chosen face, sounds and the dismiss signal. Changes go in through the
 * stores, the fake lock or the setters, and the tests read the result from the root view or from
 * its face host, which must agree. Two clocks are in play: the wall clock sets the drift, while
 * the motion clock moves the fades and advances only when a test says so. FadingTheme and JobNews
 * are also tested alone, without a widget.
 */
#include "UI/Display/DisplayRootView.h"

#include "Support/Fakes/FakeScreenLock.h"
#include "Support/Render.h"
#include "UI/Display/DisplayRig.h"
#include "UI/Display/FaceContainerView.h"
#include "UI/Display/FadingTheme.h"
#include "UI/Display/JobNews.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The root view is declared last so that it is destroyed first, while the lock and the stores of
// the base, which it was given by reference or pointer, still exist.
struct RootRig : DisplayRig
{
    using DisplayRig::DisplayRig;
    FakeScreenLock lock;
    std::unique_ptr<DisplayRootView> root;

    // Building the view is a separate step so that a test can store settings and jobs beforehand;
    // what is there at this point is the view's starting state, and what comes later is a change.
    DisplayRootView &make()
    {
        root = std::make_unique<DisplayRootView>(*faces,
                                                 *faceList,
                                                 jobs,
                                                 defaults,
                                                 &foley,
                                                 clock,
                                                 &lock,
                                                 motion);
        root->resize(1920, 1080);
        return *root;
    }
};

// The id doubles as the title, so a test needs to name only what matters to it.
Job job(const QString &id, JobState state, bool quiet = false)
{
    Job result;
    result.id = id;
    result.title = id;
    result.state = state;
    result.quiet = quiet;
    return result;
}

} // namespace

TEST(FadingTheme, aNewPaletteFadesOutSwapsWhileBlackAndFadesIn)
{
    const MotionTime t0 = MotionTime{} + 1h;
    FadingTheme fading;
    fading.setTarget(Theme::dark(), t0);
    EXPECT_EQ(fading.shown(), Theme::dark()) << "the first palette shows without a fade";
    EXPECT_EQ(fading.veil(t0), 0);
    EXPECT_FALSE(fading.isMoving(t0));

    // A full change takes 4 s: the veil rises from 0 to 1 in 2 s, the palette swaps, and the veil
    // falls back to 0 in another 2 s. advance() returns true just for the call that swaps, so the
    // caller knows when to pass on the new palette.
    fading.setTarget(Theme::night(), t0);
    EXPECT_FALSE(fading.advance(t0 + 1s));
    EXPECT_NEAR(fading.veil(t0 + 1s), 0.5, 1e-6);
    EXPECT_EQ(fading.shown(), Theme::dark());
    EXPECT_TRUE(fading.advance(t0 + 2s));
    EXPECT_EQ(fading.shown(), Theme::night()) << "swapped while black";
    EXPECT_NEAR(fading.veil(t0 + 2s), 1.0, 1e-6);
    EXPECT_NEAR(fading.veil(t0 + 3s), 0.5, 1e-6);
    EXPECT_EQ(fading.veil(t0 + 4s), 0);
    EXPECT_FALSE(fading.isMoving(t0 + 4s));
}

TEST(FadingTheme, aChangeOfMindMidFadeStartsFromTheVeilWhereItStands)
{
    const MotionTime t0 = MotionTime{} + 1h;
    {
        SCOPED_TRACE("back to the palette shown: the veil lifts, nothing swaps");
        FadingTheme fading;
        fading.setTarget(Theme::dark(), t0);
        fading.setTarget(Theme::light(), t0);
        // The veil is half up here and must not jump. It lifts from 0.5, and the swap that was due
        // at t0 + 2s is dropped, so advance() stays false even well after that moment.
        fading.setTarget(Theme::dark(), t0 + 1s);
        EXPECT_NEAR(fading.veil(t0 + 1s), 0.5, 1e-6);
        EXPECT_FALSE(fading.advance(t0 + 2s));
        EXPECT_FALSE(fading.advance(t0 + 3500ms));
        EXPECT_EQ(fading.shown(), Theme::dark());
        EXPECT_EQ(fading.veil(t0 + 3s), 0);
    }
    {
        SCOPED_TRACE("a third palette: its own wait, then that palette");
        FadingTheme fading;
        fading.setTarget(Theme::dark(), t0);
        fading.setTarget(Theme::light(), t0);
        // The new target brings a fresh 2 s wait from t0 + 1s, which moves the swap from t0 + 2s
        // to t0 + 3s. The light palette is skipped altogether: the dark one stays until the night
        // one replaces it.
        fading.setTarget(Theme::night(), t0 + 1s);
        EXPECT_FALSE(fading.advance(t0 + 2500ms)) << "the first wait no longer swaps";
        EXPECT_EQ(fading.shown(), Theme::dark());
        EXPECT_TRUE(fading.advance(t0 + 3s));
        EXPECT_EQ(fading.shown(), Theme::night());
    }
}

TEST(DisplayRootView, aSettingsChangeFadesThroughBlackToTheNewPalette)
{
    RootRig rig;
    DisplayRootView &root = rig.make();
    EXPECT_EQ(root.theme(), Theme::dark());
    EXPECT_EQ(root.faceHost()->environment().theme, Theme::dark());

    // Storing the setting is enough to start the fade; the target changes at once, while the shown
    // palette waits for the veil.
    rig.defaults.setString("nightMode", "always");
    EXPECT_EQ(root.targetTheme(), Theme::night());
    EXPECT_EQ(root.theme(), Theme::dark()) << "not swapped before black";
    rig.advance(1s);
    EXPECT_NEAR(root.veil(), 0.5, 1e-6);
    rig.advance(1s);
    // The veil is worked out from the motion clock whenever it is read, but the swap needs a step.
    // The test asks for it here because no time passes for the view by itself.
    root.refresh();
    EXPECT_EQ(root.theme(), Theme::night());
    EXPECT_EQ(root.faceHost()->environment().theme, Theme::night());
    rig.advance(2s);
    EXPECT_EQ(root.veil(), 0);
}

TEST(DisplayRootView, theDriftFollowsTheMinuteUnlessTheShiftIsOff)
{
    RootRig rig;
    rig.clock.set(QDateTime(QDate(2001, 1, 1), QTime(0, 7, 30), QTimeZone::utc()));
    DisplayRootView &root = rig.make();
    EXPECT_EQ(root.drift(), QPoint(8, 7));
    EXPECT_EQ(root.faceHost()->drift(), QPointF(8, 7));

    // Turning the shift off must bring both offsets back to zero at once, without waiting for the
    // next minute.
    rig.defaults.setBool("burnInShift", false);
    EXPECT_EQ(root.drift(), QPoint());
    EXPECT_EQ(root.faceHost()->drift(), QPointF());
}

TEST(DisplayRootView, jobNewsJumpsToTheAwayFaceWithTheMatchingSound)
{
    struct Case
    {
        const char *name;
        QList<Job> before;
        QList<Job> updates;
        QStringList removals;
        bool jumps;
        std::optional<FoleySound> sound;
    };
    // News is a job arriving in, or changing to, a state worth telling, unless the job is quiet.
    // Removals and a return to running are changes too, but they must neither jump nor sound.
    const Case cases[] = {
        {"a job needs the user",
         {job("a", JobState::Running)},
         {job("a", JobState::NeedsYou)},
         {},
         true,
         FoleySound::needsYou},
        {"a job failed", {}, {job("b", JobState::Failed)}, {}, true, FoleySound::failed},
        {"done to finished is news again",
         {job("c", JobState::Done)},
         {job("c", JobState::Finished)},
         {},
         true,
         FoleySound::done},
        {"a quiet job is no news", {}, {job("d", JobState::Done, true)}, {}, false, std::nullopt},
        {"a removed finished job is no news",
         {job("e", JobState::Done)},
         {},
         {"e"},
         false,
         std::nullopt},
        {"back to running is no news",
         {job("f", JobState::Done)},
         {job("f", JobState::Running)},
         {},
         false,
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RootRig rig;
        for (const Job &j : c.before)
            rig.jobs.update(j);
        // The view is made between the two groups of jobs: those in before are already known to it
        // and are not news, while the updates and removals that follow are compared with them.
        rig.make();
        ASSERT_EQ(rig.faces->currentFace(), Face::DigitalClock);
        for (const Job &j : c.updates)
            rig.jobs.update(j);
        for (const QString &id : c.removals)
            rig.jobs.remove(id);
        EXPECT_EQ(rig.faces->currentFace(), c.jumps ? Face::Away : Face::DigitalClock);
        // Both helpers pull samples from the fake output and so use them up, which is why a case
        // calls just one of them, once.
        EXPECT_TRUE(c.sound ? rig.heard(*c.sound) : rig.silent());
    }
}

TEST(DisplayRootView, newsAtNightOrWithTheAwayFaceOffStillFollowsItsRules)
{
    {
        SCOPED_TRACE("at night: the jump without a sound");
        RootRig rig;
        // Night mode is stored before the view is made, so the night palette is there from the
        // start and no fade is under way when the job fails.
        rig.defaults.setString("nightMode", "always");
        rig.make();
        rig.jobs.update(job("a", JobState::Failed));
        EXPECT_EQ(rig.faces->currentFace(), Face::Away);
        EXPECT_TRUE(rig.silent());
    }
    {
        SCOPED_TRACE("the away face off: no jump, but the sound");
        // The rig still lists the away face in the order but leaves it out of the faces switched
        // on, so there is nothing to jump to.
        RootRig rig({"digitalClock", "analogClock"});
        rig.make();
        rig.jobs.update(job("a", JobState::Failed));
        EXPECT_EQ(rig.faces->currentFace(), Face::DigitalClock);
        EXPECT_TRUE(rig.heard(FoleySound::failed));
    }
}

TEST(JobNews, theLoudestFreshJobChoosesTheSound)
{
    const QList<Job> jobs = {job("a", JobState::Done),
                             job("b", JobState::Failed),
                             job("c", JobState::Running)};
    // News is compared as id and state together. That makes "a done" fresh although job a was
    // known as running, while job c, new but only running, gives no entry.
    const QStringList before = {"a running"};
    const QSet<QString> fresh = JobNews::fresh(before, JobNews::of(jobs));
    EXPECT_EQ(fresh, (QSet<QString>{"a done", "b failed"}));
    // The sound comes from the tint of the fresh jobs taken together, where the failure outranks
    // the finished job. A calm tint has no sound.
    EXPECT_EQ(JobNews::sound(awayTint(JobNews::jobsFor(fresh, jobs))), FoleySound::failed);
    EXPECT_EQ(JobNews::sound(AwayTint::Calm), std::nullopt);
}

TEST(DisplayRootView, openingWithNewsShowsTheAwayFaceQuietly)
{
    RootRig rig;
    // This job is stored before the view exists, so making the view does not jump; showing it
    // does, and without the sound a later update would bring.
    rig.jobs.update(job("a", JobState::NeedsYou));
    DisplayRootView &root = rig.make();
    EXPECT_EQ(rig.faces->currentFace(), Face::DigitalClock);
    root.show();
    EXPECT_EQ(rig.faces->currentFace(), Face::Away);
    EXPECT_TRUE(rig.silent());
}

TEST(DisplayRootView, aTapClearsFinishedJobsOnAPermanentDisplayAndEndsAnOrdinaryOne)
{
    RootRig rig;
    DisplayRootView &root = rig.make();
    rig.jobs.update(job("a", JobState::Done));
    rig.jobs.update(job("b", JobState::Running));
    QSignalSpy dismissed(&root, &DisplayRootView::dismissRequested);
    FaceContainerView &host = *root.faceHost();

    root.setPermanent(true);
    // The events go to the face host, which covers the root view and receives the mouse. A tap
    // takes both a press and a release.
    sendMouse(host, QEvent::MouseButtonPress, {900, 500});
    sendMouse(host, QEvent::MouseButtonRelease, {900, 500});
    // The finished job a is gone and the running job b is kept, so a tap on a permanent display
    // never drops work still going on.
    EXPECT_EQ(rig.jobs.jobs().size(), 1);
    EXPECT_EQ(dismissed.count(), 0);

    root.setPermanent(false);
    sendMouse(host, QEvent::MouseButtonPress, {900, 500});
    sendMouse(host, QEvent::MouseButtonRelease, {900, 500});
    EXPECT_EQ(dismissed.count(), 1);
}

TEST(DisplayRootView, facesAreCurrentOnlyWhileSeenAndTheScreenIsUnlockedAndAwake)
{
    RootRig rig;
    DisplayRootView &root = rig.make();
    EXPECT_FALSE(root.isCurrentFace()) << "not yet shown";
    root.show();
    // Being shown is not enough by itself, so the test waits until the window system has exposed
    // the window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    EXPECT_TRUE(root.isCurrentFace());
    EXPECT_TRUE(root.faceHost()->pageEnvironment(Face::DigitalClock).isCurrentFace);

    // The lock reports its change to the view by itself, and the page's environment has to follow
    // without a refresh from the test.
    rig.lock.setLocked(true);
    EXPECT_FALSE(root.faceHost()->pageEnvironment(Face::DigitalClock).isCurrentFace);
    rig.lock.setLocked(false);
    root.setScreensAsleep(true);
    EXPECT_FALSE(root.isCurrentFace());
    root.setScreensAsleep(false);
    EXPECT_TRUE(root.isCurrentFace());
    root.hide();
    EXPECT_FALSE(root.isCurrentFace());
}

TEST(DisplayRootView, controlsShowAndHideForTheController)
{
    RootRig rig;
    DisplayRootView &root = rig.make();
    QSignalSpy changes(&root, &DisplayRootView::controlsVisibleChanged);
    root.setControlsVisible(true);
    // Setting the same value again must not signal: three calls give two changes.
    root.setControlsVisible(true);
    EXPECT_TRUE(root.faceHost()->controlsVisible());
    root.setControlsVisible(false);
    EXPECT_FALSE(root.controlsVisible());
    EXPECT_EQ(changes.count(), 2);
}

TEST(DisplayRootView, rendersTheFullScreenInThePaletteWithTheCurrentFace)
{
    RootRig rig;
    // Stored before the view is made, the palette is the first one and shows without a fade, so
    // the grab has its plain colours.
    rig.defaults.setString("theme", Theme::forest().id);
    DisplayRootView &root = rig.make();
    const QImage image = root.grab().toImage();
    ASSERT_EQ(image.size(), QSize(1920, 1080));
    const QColor background = Theme::forest().background.toColor();
    // Pixels close to two opposite corners prove that the background fills the whole widget, with
    // no gap left at an edge by the drift.
    EXPECT_EQ(QColor(image.pixel(3, 3)), background);
    EXPECT_EQ(QColor(image.pixel(1916, 1076)), background);
    const QRect ink = inkBounds(image, background);
    ASSERT_FALSE(ink.isEmpty());
    // All that differs from the background must keep 40 pixels from each edge, which leaves 1840
    // by 1000 for the face.
    EXPECT_TRUE(QRect(0, 0, 1920, 1080).adjusted(40, 40, -40, -40).contains(ink))
        << "only the face, inside the screen: " << ink.x() << "," << ink.y() << " " << ink.width()
        << "x" << ink.height();
    EXPECT_TRUE(containsColor(image, Theme::forest().primary.toColor(), 24));
}
