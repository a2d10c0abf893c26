/*
 * Tests the welcome walkthrough from its rules up to its pixels. The step logic and the demo
 * catalogue are checked as plain values; WelcomeView is then built over settings in a temporary
 * folder, moved with go() or its buttons, and asked what its pages and hero picture show.
 * Callbacks and fakes passed in as actions and services count calls, feed lid readings and set the
 * motion preference. Several tests switch animation off so that the final picture is there at
 * once, while those about fades and entrances wait for them to end. The last tests paint the gauge
 * and the hero's laptop.
 */
#include "UI/Welcome/WelcomeView.h"

#include "Core/Faces/FaceListModel.h"
#include "Core/Jobs/AwayTint.h"
#include "Core/Look/BrandColors.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "Core/Triggers/HotKeyCombo.h"
#include "Faces/Away/AwayFace.h"
#include "Faces/Kit/Environment.h"
#include "Platform/LidPose.h"
#include "Support/Fakes/FakeLidSensor.h"
#include "Support/Fakes/FakeMotionPreference.h"
#include "Support/ManualClock.h"
#include "Support/Render.h"
#include "Support/SpyDevice.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Kit/LaptopView.h"
#include "UI/Kit/SegmentedControl.h"
#include "UI/Settings/FormSection.h"
#include "UI/Welcome/LidGauge.h"
#include "UI/Welcome/WelcomeFlow.h"
#include "UI/Welcome/WelcomeHero.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The folder is declared first, so it exists before defaults takes its path and is removed after
// defaults is destroyed.
struct Store
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    Store() { registerAll(defaults); }
};

} // namespace

TEST(WelcomeFlow, theBarOffersWhatEachStepAllows)
{
    using B = WelcomeButton;
    struct Case
    {
        int step;
        QList<B> leading;
        QList<B> trailing;
        B byReturn;
    };
    // Steps count from 0. The first has no step to go back to, and the last, 5, has nothing to
    // skip or continue to, so Return falls on Done there.
    const Case cases[] = {
        {0, {B::Skip}, {B::Continue}, B::Continue},
        {1, {B::Skip}, {B::Back, B::Continue}, B::Continue},
        {4, {B::Skip}, {B::Back, B::Continue}, B::Continue},
        {5, {}, {B::Back, B::ShowItNow, B::Done}, B::Done},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(WelcomeFlow::leading(c.step), c.leading);
        EXPECT_EQ(WelcomeFlow::trailing(c.step), c.trailing);
        EXPECT_EQ(WelcomeFlow::defaultButton(c.step), c.byReturn);
    }
    EXPECT_EQ(WelcomeFlow::progressLabel(2), "Step 3 of 6");
}

TEST(WelcomeFlow, stepsMoveOneAtATimeAndRestartTheDemo)
{
    WelcomeFlow flow;
    // Steps are clamped at both ends: back() at 0 stays at 0, and the ten calls of next() further
    // down stop at 5.
    flow.back();
    EXPECT_EQ(flow.step, 0);
    flow.demo = 2;
    flow.next();
    EXPECT_EQ(flow.step, 1);
    EXPECT_TRUE(flow.forward);
    EXPECT_EQ(flow.demo, 0);
    flow.demo = 1;
    flow.back();
    EXPECT_EQ(flow.step, 0);
    EXPECT_FALSE(flow.forward);
    EXPECT_EQ(flow.demo, 0);
    for (int i = 0; i < 10; ++i)
        flow.next();
    EXPECT_EQ(flow.step, WelcomeFlow::StepCount - 1);
}

TEST(WelcomeFlow, theLidStaysPastWithinFiveDegrees)
{
    struct Case
    {
        std::optional<double> angle;
        bool wasPast;
        bool past;
    };
    // The threshold is 130. A lid that is not past needs 130 or more, while one already past stays
    // so above 125: 127 keeps it, 125 ends it. The gap stops a reading that trembles around 130
    // from flipping the result back and forth. A missing reading is not past, even when the lid
    // was past before.
    const Case cases[] = {
        {127, true, true},
        {125, true, false},
        {130, false, true},
        {129, false, false},
        {std::nullopt, true, false},
        {200, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.angle.value_or(-1));
        EXPECT_EQ(lidPastAfter(c.angle, 130, c.wasPast), c.past);
    }
}

TEST(WelcomeView, walksThroughTheStepsAndCloses)
{
    Store store;
    int closed = 0;
    int shown = 0;
    // The actions are given in the order show now, open settings, close; the empty one here is
    // settings. The last argument says whether there is a lid sensor.
    WelcomeView view(store.defaults, {[&] { ++shown; }, {}, [&] { ++closed; }}, false);
    EXPECT_EQ(view.size(), WelcomeView::Size);
    EXPECT_EQ(view.button(WelcomeButton::Back), nullptr);
    EXPECT_EQ(view.progress()->accessibleName(), "Step 1 of 6");
    for (int step = 1; step < WelcomeFlow::StepCount; ++step) {
        // button() gives null for a button the current step does not offer, so the pointer is
        // fetched again at each step and checked before the click.
        ASSERT_NE(view.button(WelcomeButton::Continue), nullptr);
        view.button(WelcomeButton::Continue)->click();
        EXPECT_EQ(view.flow().step, step);
        EXPECT_EQ(view.pageTitle()->text(), WelcomeFlow::title(step));
    }
    EXPECT_EQ(view.pageTitle()->text(), "A few extras");
    EXPECT_EQ(view.button(WelcomeButton::Skip), nullptr);
    EXPECT_EQ(view.button(WelcomeButton::Continue), nullptr);
    view.button(WelcomeButton::Back)->click();
    EXPECT_EQ(view.flow().step, 4);
    view.go(5);
    view.button(WelcomeButton::ShowItNow)->click();
    EXPECT_EQ(shown, 1);
    view.button(WelcomeButton::Done)->click();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(view.flow().step, 5);
}

TEST(WelcomeWindow, escapeClosesAndDropsTheWalkthrough)
{
    WelcomeWindow window;
    Store store;
    auto *view = new WelcomeView(store.defaults, {}, false);
    QPointer<WelcomeView> watched = view;
    window.setContent(view);
    window.show();
    view->go(3);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.content(), nullptr);
    // The window lets go of the view at once, but the view's deletion is deferred. With no event
    // loop running here, the pending delete is delivered by hand, and the QPointer then turns
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(watched, nullptr);
}

TEST(WelcomeView, theSettingsPagesWriteTheirKeysAndDisableWhatDependsOnThem)
{
    Store store;
    // The footnote cuts the fraction off: 137.9 is shown as 137°, not 138°.
    store.defaults.setDouble("lidThreshold", 137.9);
    WelcomeView view(store.defaults, {}, true);
    view.go(2);
    EXPECT_EQ(view.pageSubtitle()->text(), "Velmarch can start by itself once you've stepped away.");
    EXPECT_TRUE(view.autoStartSwitch()->isChecked());
    EXPECT_EQ(view.idlePicker()->currentText(), "5 min idle");
    const int fifteen = view.idlePicker()->findData(15);
    view.idlePicker()->setCurrentIndex(fifteen);
    // QComboBox emits activated() for a choice by the user and not for setCurrentIndex(), so the
    // test emits it to stand for the user's pick.
    emit view.idlePicker()->activated(fifteen);
    EXPECT_EQ(store.defaults.integer("idleMinutes"), 15);
    view.autoStartSwitch()->click();
    EXPECT_FALSE(store.defaults.boolValue("autoStart"));
    EXPECT_FALSE(FormSection::rowOf(view.idlePicker())->isEnabled());
    EXPECT_FALSE(FormSection::rowOf(view.batterySwitch())->isEnabled());
    EXPECT_TRUE(view.lidFootnote()->text().startsWith("Past 137°, "));
    view.lidSwitch()->click();
    EXPECT_TRUE(store.defaults.boolValue("lidStart"));

    view.go(4);
    // The stretch row depends on the breaks switch, which starts off. Stretch itself starts on, so
    // its first click stores false.
    EXPECT_FALSE(FormSection::rowOf(view.stretchSwitch())->isEnabled());
    view.breaksSwitch()->click();
    EXPECT_TRUE(store.defaults.boolValue("breaksOn"));
    EXPECT_TRUE(FormSection::rowOf(view.stretchSwitch())->isEnabled());
    view.stretchSwitch()->click();
    EXPECT_FALSE(store.defaults.boolValue("stretchOn"));

    WelcomeView noLid(store.defaults, {}, false);
    EXPECT_EQ(noLid.lidSwitch(), nullptr);
}

TEST(Showcase, theDemoCatalogueAndItsSmallRules)
{
    using D = ShowcaseDemo;
    EXPECT_EQ(Showcase::available(false), (QList<D>{D::Flip, D::Signal, D::Curtain}));
    EXPECT_EQ(Showcase::available(true), (QList<D>{D::Flip, D::Lid, D::Signal, D::Curtain}));
    QStringList titles;
    for (D demo : Showcase::available(false))
        titles.append(Showcase::title(demo));
    EXPECT_EQ(titles, (QStringList{"Flip Clock", "Colour Signal", "Eye Break"}));

    struct LidCase
    {
        std::optional<double> angle;
        double threshold;
        bool past;
        const char *value;
    };
    // Both numbers are cut to whole degrees, not rounded. Rounded, 129.9 would read as 130 degrees
    // with the display off, at odds with the threshold in the same sentence. On or off is passed
    // in, because with five degrees of slack the angle alone cannot decide it.
    const LidCase lids[] = {
        {std::nullopt, 130, false, "Unknown. Display threshold 130 degrees. Display off."},
        {129.9, 130, false, "129 degrees. Display threshold 130 degrees. Display off."},
        {131.2, 130.7, true, "131 degrees. Display threshold 130 degrees. Display on."},
    };
    for (const LidCase &c : lids) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Showcase::lidValue(c.angle, c.threshold, c.past), c.value);
    }

    struct SignalCase
    {
        std::optional<JobState> state;
        QStringList ids;
        AwayTint tint;
    };
    // The tint is worked out from the same jobs whose ids are listed, so the colour follows from
    // the jobs shown. No state and Done give the same two ids, so their tints differ through the
    // jobs' other fields.
    const SignalCase states[] = {
        {std::nullopt, {"download", "build"}, AwayTint::Calm},
        {JobState::NeedsYou, {"claude", "download"}, AwayTint::NeedsYou},
        {JobState::Failed, {"test", "download"}, AwayTint::Failed},
        {JobState::Done, {"download", "build"}, AwayTint::Done},
    };
    const QDateTime opened(QDate(2026, 3, 4), QTime(9, 0), QTimeZone::utc());
    for (const SignalCase &c : states) {
        SCOPED_TRACE(c.ids.join(' ').toStdString());
        QStringList ids;
        for (const Job &job : Showcase::signalJobs(c.state, opened))
            ids.append(job.id);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(awayTint(Showcase::signalJobs(c.state, opened)), c.tint);
    }

    // The intro's build is done in its last demo state; later pages lead
    // with Claude Code needing the user.
    EXPECT_EQ(Showcase::heroJobs(0, 1, opened).at(1).state, JobState::Running);
    EXPECT_EQ(Showcase::heroJobs(0, 2, opened).at(1).state, JobState::Done);
    EXPECT_EQ(Showcase::heroJobs(0, 2, opened).at(1).ended, opened);
    EXPECT_EQ(Showcase::heroJobs(5, 0, opened).first().id, "claude");
    double loop = 0;
    for (const Showcase::DemoBeat &beat : Showcase::demoCycle())
        loop += beat.seconds;
    EXPECT_DOUBLE_EQ(loop, 8.8);

    // The demo jobs are ones this desktop runs: a make build and an image download.
    QList<Job> demo = Showcase::heroJobs(0, 2, opened) + Showcase::breakJobs(opened)
                      + Showcase::signalJobs(JobState::Done, opened);
    QStringList jobTitles;
    for (const Job &job : demo)
        jobTitles.append(job.title);
    EXPECT_TRUE(jobTitles.contains("make") && jobTitles.contains("debian-12-amd64.iso"))
        << jobTitles.join(", ").toStdString();
    EXPECT_FALSE(jobTitles.join(' ').contains("xcode", Qt::CaseInsensitive));
}

TEST(WelcomeView, theHeroShowsWhatEachPageIsAbout)
{
    using C = WelcomeHero::Content;
    struct Case
    {
        int step;
        int height;
        qreal laptop;
        C content;
    };
    // Columns are the step, the hero's height, the laptop's width and the picture. Steps 2 to 5
    // share a height of 180 and a laptop 230 wide; the first two pages are larger.
    const Case cases[] = {
        {0, 320, 420, C::Away}, // still on its last demo state: no animation in tests
        {1, 370, 480, C::Flip},
        {2, 180, 230, C::Clock},
        {3, 180, 230, C::Analog},
        {4, 180, 230, C::EyeBreak},
        {5, 180, 230, C::Away},
    };
    Store store;
    WelcomeView::Services services;
    services.animates = false;
    WelcomeView view(store.defaults, {}, false, services);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        view.go(c.step);
        EXPECT_EQ(view.hero()->height(), c.height);
        EXPECT_EQ(view.hero()->laptop()->laptopWidth(), c.laptop);
        EXPECT_EQ(view.hero()->shown(), c.content);
        EXPECT_TRUE(view.hero()->item());
        EXPECT_FALSE(view.hero()->isFading()) << "pictures change at once without animation";
    }
    EXPECT_EQ(view.flow().demo, 0) << "a page change starts the intro's cycle again";
    // Without animation the intro goes straight to its last demo state, 2, where the build is
    // done. Leaving the intro had put the counter back to 0.
    view.go(0);
    EXPECT_EQ(view.flow().demo, 2);
    EXPECT_EQ(view.hero()->shownJobs().jobs().size(), 2);
    EXPECT_EQ(view.hero()->breakJobs().jobs().size(), 2);
}

TEST(WelcomeView, theIntroCyclesOnlyWithMotionAndPagesOnlyFadeWithLess)
{
    Store store;
    FakeMotionPreference motion;
    WelcomeView::Services services;
    services.motion = &motion;
    WelcomeView moving(store.defaults, {}, false, services);
    EXPECT_EQ(moving.flow().demo, 0);
    EXPECT_EQ(moving.hero()->shown(), WelcomeHero::Content::Clock);
    moving.show();
    QCoreApplication::processEvents();
    moving.go(1);
    EXPECT_TRUE(moving.isChangingPage());
    EXPECT_TRUE(moving.hero()->isFading()) << "the clock fades into the flip clock";
    // The intro's picture leaves towards the leading edge as it fades.
    ASSERT_TRUE(moving.leavingPage());
    const QPoint start = moving.leavingPage()->pos();
    // The page is gone when the change ends, so the pointer is tested before its position on each
    // pass. The leading edge is the left one here, hence a smaller x.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return moving.leavingPage() && moving.leavingPage()->pos().x() < start.x(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !moving.isChangingPage(); }, 3000));
    EXPECT_FALSE(moving.leavingPage());

    // The preference changes before the second view is built, and both views share the one object.
    // With less motion the intro opens on its last state, 2, instead of cycling from 0.
    motion.setReduced(true);
    WelcomeView still(store.defaults, {}, false, services);
    EXPECT_EQ(still.flow().demo, 2);
    EXPECT_EQ(still.hero()->shown(), WelcomeHero::Content::Away);
    still.go(1);
    EXPECT_TRUE(still.isChangingPage()) << "less motion still fades";
    EXPECT_EQ(still.page(1)->contentsMargins(), QMargins()) << "but does not slide";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !still.isChangingPage(); }, 2000));
    // The fade runs through a graphics effect, which has to be removed once the page is at rest.
    EXPECT_EQ(still.page(1)->graphicsEffect(), nullptr);
}

TEST(WelcomeView, theIntroNamesTheSavedHotKey)
{
    Store store;
    WelcomeView view(store.defaults, {}, false);
    ASSERT_EQ(view.beatBodies().size(), 3);
    EXPECT_EQ(view.beatBodies().first()->text(),
              "It starts by itself, or press " + HotKeyCombo::read(store.defaults).label() + ".");
}

TEST(WelcomeView, theTryItPageWritesOnlyItsKeys)
{
    Store store;
    FaceListModel faces(store.defaults);
    // The style is already flip but the face is off, so using the flip clock has one thing left to
    // do, and the click must leave the style as it was.
    faces.set(Face::DigitalClock, false);
    store.defaults.setString("style.digitalClock", "flip");
    QList<FoleySound> played;
    int breaks = 0;
    WelcomeView::Services services;
    services.faces = &faces;
    services.animates = false;
    services.previewSound = [&](FoleySound sound) { played.append(sound); };
    services.tryBreak = [&] { ++breaks; };
    WelcomeView view(store.defaults, {}, false, services);
    view.go(1);
    ASSERT_TRUE(view.tile(ShowcaseDemo::Flip));
    EXPECT_EQ(view.tile(ShowcaseDemo::Lid), nullptr) << "no lid sensor, no lid tile";
    EXPECT_TRUE(view.tile(ShowcaseDemo::Flip)->isChecked());

    // This view is never shown, so isVisible() would be false for each button; isVisibleTo(page)
    // tells whether one would appear if its page did. Matching the end of the text lets a label
    // carry something in front. No match gives null, so check the result before clicking.
    const auto button = [&](const QString &text) -> QPushButton * {
        for (QPushButton *b : view.page(1)->findChildren<QPushButton *>()) {
            if (b->text().endsWith(text) && b->isVisibleTo(view.page(1)))
                return b;
        }
        return nullptr;
    };
    // The flip clock is already the look, but the face is off: offer it.
    ASSERT_TRUE(button("Use the Flip Clock"));
    button("Use the Flip Clock")->click();
    EXPECT_TRUE(faces.list().on.contains(Face::DigitalClock));
    EXPECT_EQ(store.defaults.string("style.digitalClock"), "flip");
    // Delivers pending deletes, so a control replaced after the click is gone before the search is
    // repeated.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(button("Use the Flip Clock"), nullptr);

    view.tile(ShowcaseDemo::Signal)->click();
    EXPECT_EQ(view.trying(), ShowcaseDemo::Signal);
    EXPECT_EQ(view.hero()->shown(), WelcomeHero::Content::Signal);
    ASSERT_TRUE(button("Claude needs you"));
    button("Claude needs you")->click();
    EXPECT_EQ(view.signal(), JobState::NeedsYou);
    EXPECT_EQ(played, QList<FoleySound>{FoleySound::needsYou});
    EXPECT_EQ(view.hero()->shownJobs().jobs().size(), 2);
    // "Show it as" is a segmented control on the signal key, both ways.
    auto *showAs = view.page(1)->findChild<SegmentedControl *>();
    ASSERT_TRUE(showAs);
    // Nothing is stored under signal yet, so flood is the default. The click writes halo, and the
    // write back to flood from outside has to move the control to index 0.
    EXPECT_EQ(showAs->currentData(), "flood");
    showAs->segment(1)->click();
    EXPECT_EQ(store.defaults.string("signal"), "halo");
    store.defaults.setString("signal", "flood");
    EXPECT_EQ(showAs->currentIndex(), 0);
    // Clears what the last steps stored, so the check at the end sees a write by the steps that
    // follow.
    store.defaults.remove("signal");

    store.defaults.setInteger("breakSeconds", 30);
    view.tile(ShowcaseDemo::Curtain)->click();
    EXPECT_EQ(view.hero()->shown(), WelcomeHero::Content::Curtain);
    bool named = false;
    for (QLabel *label : view.page(1)->findChildren<QLabel *>())
        named = named || label->text().contains("for 30 seconds");
    EXPECT_TRUE(named);
    button("Try a Break")->click();
    EXPECT_EQ(breaks, 1);
    EXPECT_FALSE(store.defaults.contains("signal")) << "pills only choose what the demo shows";
}

TEST(WelcomeView, theFacesGridKeepsOneFaceOn)
{
    Store store;
    QStringList order;
    for (Face face : allFaces())
        order.append(storedName(face));
    store.defaults.setStringList("faceOrder", order);
    // With one face on, its switch is disabled so that the user cannot empty the list. Turning
    // Note on frees it again.
    store.defaults.setStringList("facesOn", {"away"});
    FaceListModel faces(store.defaults);
    WelcomeView::Services services;
    services.faces = &faces;
    WelcomeView view(store.defaults, {}, false, services);
    view.go(3);
    ASSERT_TRUE(view.faceSwitch(Face::Away));
    EXPECT_TRUE(view.faceSwitch(Face::Away)->isChecked());
    EXPECT_FALSE(view.faceSwitch(Face::Away)->isEnabled()) << "the only face that is on";
    EXPECT_FALSE(view.faceSwitch(Face::Note)->isChecked());
    view.faceSwitch(Face::Note)->click();
    EXPECT_TRUE(faces.list().on.contains(Face::Note));
    EXPECT_TRUE(store.defaults.stringList("facesOn").contains("note"));
    EXPECT_TRUE(view.faceSwitch(Face::Away)->isEnabled());
    // This change goes through the model and not through the switch, so the view has to listen to
    // the model to stay right.
    faces.set(Face::Note, false);
    EXPECT_FALSE(view.faceSwitch(Face::Note)->isChecked()) << "a change elsewhere shows here";
}

TEST(WelcomeView, theExtrasAskForDownloadsOnceAndOpenSettings)
{
    struct Case
    {
        bool answer;
        bool folderExists;
        const char *status;
        QString note;
    };
    QTemporaryDir home;
    // A refusal reads in two ways. When the folder exists, the note tells how to make it readable;
    // when it does not, the note names the path and says to make one. Missing is never created
    // inside home, so its path stays absent.
    const Case cases[] = {
        {true, true, "✓ Allowed", "Velmarch checks once"},
        {false, true, "Not allowed", "Make your Downloads folder readable"},
        {false,
         false,
         "No folder",
         "There is no Downloads folder at " + home.filePath("Missing") + ". Make one"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.note.toStdString());
        Store store;
        int asked = 0;
        int settings = 0;
        WelcomeView::Services services;
        services.downloadsFolder = c.folderExists ? home.path() : home.filePath("Missing");
        services.askDownloads = [&] {
            ++asked;
            return c.answer;
        };
        WelcomeView view(store.defaults, {{}, [&] { ++settings; }, {}}, false, services);
        view.go(5);
        EXPECT_FALSE(view.downloadsButton()->isHidden());
        EXPECT_TRUE(view.downloadsStatus()->isHidden());
        view.downloadsButton()->click();
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(view.downloadsButton()->isHidden());
        EXPECT_FALSE(view.downloadsStatus()->isHidden());
        EXPECT_EQ(view.downloadsStatus()->text(), c.status);
        bool noted = false;
        for (QLabel *label : view.page(5)->findChildren<QLabel *>())
            noted = noted || label->text().startsWith(c.note);
        EXPECT_TRUE(noted);
        view.openSettingsButton()->click();
        EXPECT_EQ(settings, 1);
        EXPECT_EQ(view.flow().step, 5) << "the walkthrough stays open";
    }
}

TEST(WelcomeView, noPageSendsTheUserToAPlaceOrPromiseThisDesktopLacks)
{
    Store store;
    WelcomeView::Services services;
    services.askDownloads = [] { return false; };
    WelcomeView view(store.defaults, {}, false, services);
    view.go(5);
    view.downloadsButton()->click(); // the refused text too
    // Another platform's machine, keys, tools and permissions.
    const QRegularExpression foreign(
        QStringLiteral("macOS|System Settings|Privacy & Security|screen sharing|\\bMac\\b|[⌘⌥⌃⇧]"
                       "|Xcode|Time Machine|backups|asks for access"));
    for (int step = 0; step <= 5; ++step) {
        view.go(step);
        QStringList texts{WelcomeFlow::title(step), WelcomeFlow::subtitle(step)};
        // The search covers the whole view, so labels that exist on pages other than the current
        // one are read too.
        for (QLabel *label : view.findChildren<QLabel *>())
            texts << label->text();
        for (const QString &text : texts)
            EXPECT_FALSE(foreign.match(text).hasMatch()) << step << ": " << text.toStdString();
    }
}

TEST(WelcomeView, theLidDemoPollsItsOwnSensorOnlyWhileShownAndKeepsFiveDegreesOfSlack)
{
    Store store;
    FakeLidSensor *sensor = nullptr;
    WelcomeView::Services services;
    services.makeLid = [&] {
        auto fake = std::make_unique<FakeLidSensor>();
        fake->readings = {100.0}; // the one reading that proves the sensor
        // The fake moves into the pose, which owns it from then on. The raw pointer is taken
        // before the move, when the unique_ptr still holds the fake, and stays good for as long as
        // the view keeps its pose.
        sensor = fake.get();
        return std::make_unique<LidPose>(std::move(fake));
    };
    WelcomeWindow window;
    auto *view = new WelcomeView(store.defaults, {}, true, services);
    window.setContent(view);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(view->lidPose());
    EXPECT_FALSE(view->lidPose()->isRunning()) << "not on the intro";
    view->go(1);
    EXPECT_FALSE(view->lidPose()->isRunning()) << "not while another demo shows";
    ASSERT_TRUE(view->tile(ShowcaseDemo::Lid));
    view->tile(ShowcaseDemo::Lid)->click();
    ASSERT_TRUE(view->lidPose()->isRunning());
    EXPECT_EQ(view->hero()->shown(), WelcomeHero::Content::Lid);
    EXPECT_EQ(view->hero()->laptop()->accessibleName(), "Lid angle");
    // The reading of 100 that proved the sensor is not shown as an angle: until a poll the demo
    // says Unknown.
    EXPECT_EQ(view->hero()->laptop()->accessibleDescription(),
              "Unknown. Display threshold 130 degrees. Display off.");

    struct Step
    {
        double angle;
        bool past;
    };
    // Each row starts from the state the one before left: 135 is past, 127 holds because it is
    // above 125, 125 ends it, 129.9 is short of 130, and 130 is past again.
    const Step steps[] = {{135, true}, {127, true}, {125, false}, {129.9, false}, {130, true}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.angle);
        sensor->readings.append(step.angle);
        // Polling by hand takes in the appended value at once, without waiting for the pose's own
        // timing.
        view->lidPose()->poll();
        EXPECT_EQ(view->lidPast(), step.past);
        EXPECT_EQ(view->hero()->shown(),
                  step.past ? WelcomeHero::Content::Flip : WelcomeHero::Content::Lid);
    }
    EXPECT_EQ(view->hero()->laptop()->accessibleDescription(),
              "130 degrees. Display threshold 130 degrees. Display on.");
    EXPECT_FALSE(store.defaults.contains("lidStart")) << "the demo never starts the display";

    view->tile(ShowcaseDemo::Flip)->click();
    EXPECT_FALSE(view->lidPose()->isRunning());
    EXPECT_FALSE(view->lidPast()) << "no reading once stopped";
    view->tile(ShowcaseDemo::Lid)->click();
    EXPECT_TRUE(view->lidPose()->isRunning());
    window.hide();
    EXPECT_FALSE(view->lidPose()->isRunning()) << "a hidden window never polls";
}

TEST(WelcomeView, theLaptopAndTheBeatsRiseIntoPlaceOnceUnlessNothingAnimates)
{
    Store store;
    {
        WelcomeView::Services services;
        services.animates = false;
        WelcomeWindow window;
        auto *view = new WelcomeView(store.defaults, {}, false, services);
        EXPECT_TRUE(view->hasAppeared()) << "in place from the start";
        window.setContent(view);
        window.show();
        EXPECT_FALSE(view->isEntering());
        EXPECT_EQ(view->hero()->laptop()->graphicsEffect(), nullptr);
    }
    WelcomeWindow window;
    // No services are passed, so the defaults apply and the view animates. The entrance starts
    // with the first show, and hasAppeared() is false until then.
    auto *view = new WelcomeView(store.defaults, {}, false);
    EXPECT_FALSE(view->hasAppeared());
    window.setContent(view);
    window.show();
    EXPECT_TRUE(view->hasAppeared());
    EXPECT_TRUE(view->isEntering());
    EXPECT_TRUE(view->hero()->laptop()->graphicsEffect()) << "the laptop fades in";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isEntering(); }, 5000));
    EXPECT_EQ(view->hero()->laptop()->graphicsEffect(), nullptr);
    EXPECT_EQ(view->hero()->layout()->contentsMargins().bottom(), 30) << "at rest in place";
    window.hide();
    window.show();
    EXPECT_FALSE(view->isEntering()) << "only once";
}

TEST(LidGauge, thePastZoneAndTheLidTurnYellowAtTheThreshold)
{
    struct Case
    {
        std::optional<double> angle;
        bool past;
    };
    // The threshold itself counts as past, with none of the slack the demo has, and 200 checks a
    // lid opened beyond flat.
    const Case cases[] = {{std::nullopt, false}, {129.9, false}, {130, true}, {200, true}};
    const QSize size(416, 260);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.angle.value_or(-1));
        const LidGauge gauge(c.angle, 130);
        EXPECT_EQ(gauge.isPast(), c.past);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        Environment env;
        gauge.paint(painter, QRectF(QPointF(), QSizeF(size)), env);
        painter.end();
        // The middle of the zone, between the threshold and 180°.
        const double r = LidGauge::radius(QSizeF(size));
        const QPointF hinge = LidGauge::hinge(QSizeF(size));
        // 155 is halfway between 130 and 180, well inside the zone, and r puts the point on its
        // band. It is opaque in both states, since the yellow at 0.6 lies over the track, so the
        // two differ in colour and not in alpha.
        const QColor zone = image.pixelColor(LidGauge::at(hinge, 155, r).toPoint());
        EXPECT_NEAR(zone.alphaF(), 1.0, 0.01);
        const QColor yellow = Brand::yellow();
        // Full yellow once past; before, the zone is yellow at 0.6 over the track.
        if (c.past)
            EXPECT_EQ(zone.rgb(), yellow.rgb());
        else
            EXPECT_LT(zone.red(), yellow.red() - 40);
        // The lid lies along the base past 180°, and is missing without a reading.
        const QColor lid = image.pixelColor(LidGauge::at(hinge, 180, 0.5 * r).toPoint());
        // A reading of 200 is drawn at 180, so the point halfway along the base is yellow. At 130
        // the lid stands away from the base, and this point keeps another colour.
        if (c.angle == 200)
            EXPECT_EQ(lid.rgb(), yellow.rgb());
        else
            EXPECT_NE(lid.rgb(), yellow.rgb());
    }
}

TEST(LidGauge, aNewReadingEasesOutFromTheAngleShown)
{
    const QDateTime since(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC);
    // Arguments are the reading, the threshold, the angle shown before and the moment the reading
    // came. The hand travels from 100 to 140 in 200 ms; at 100 ms ease-out gives 1 - 0.5 × 0.5 =
    // 0.75, so it shows 100 + 0.75 × 40 = 130.
    const LidGauge gauge(140, 130, 100, since);
    Environment env;
    // env.now moves with the time asked for, since nextRedraw() gets its time through env. Frames
    // are requested while the hand moves and stop once it arrives at 200 ms.
    const auto at = [&](int ms) {
        env.now = since.addMSecs(ms);
        return std::pair{gauge.shownAngle(since.addMSecs(ms)).value_or(-1), gauge.nextRedraw(env)};
    };
    EXPECT_EQ(at(0), std::pair(100.0, Redraw::NextFrame));
    // Ease-out: three quarters of the way at half the time.
    EXPECT_EQ(at(100), std::pair(130.0, Redraw::NextFrame));
    EXPECT_EQ(at(200), std::pair(140.0, Redraw::Never));
    EXPECT_EQ(at(5000), std::pair(140.0, Redraw::Never));
    EXPECT_TRUE(gauge.isPast()) << "past goes by the reading, not the hand";
    // Without an earlier angle, or without a reading, nothing eases.
    EXPECT_EQ(LidGauge(140, 130).shownAngle(since), 140.0);
    EXPECT_EQ(LidGauge(std::nullopt, 130, 100, since).shownAngle(since), std::nullopt);
}

TEST(WelcomeHero, theJobLinesShowWholeInTheSmallLaptops)
{
    Store store;
    const QDateTime opened(QDate(2026, 5, 4), QTime(15, 5), QTimeZone::utc());
    // The clock stands 4 s after the opening, so job times come out the same on each run.
    ManualClock clock(opened.addSecs(4));
    WelcomeHero hero(store.defaults, clock, opened);
    hero.setFades(false);
    struct Case
    {
        const char *name;
        WelcomeHero::State state;
    };
    const Case cases[] = {
        {"intro, work running", {0, 1}},
        {"intro, work done", {0, 2}},
        {"the last page", {5, 0}},
    };
    // Both laptops are drawn smaller than the screen the face lays out on.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        hero.setState(c.state);
        ASSERT_EQ(WelcomeHero::content(c.state), WelcomeHero::Content::Away);
        LaptopView &laptop = *hero.laptop();
        const QRectF bounds(QPointF(), QSizeF(laptop.sizeHint()));
        SpyDevice spy(laptop.sizeHint());
        {
            QPainter painter(&spy);
            laptop.paint(painter, bounds);
        }
        // Where the laptop's screen lands: the design is centred and scaled.
        const qreal scale = bounds.width() / LaptopView::DesignSize.width();
        // The screen's corner is taken relative to the design's centre, scaled, and added to the
        // centre of the bounds. For example, a 400 × 300 design in 200 × 150 bounds has a scale of
        // 0.5; a corner at (40, 20) is (-160, -130) from the centre, which becomes (-80, -65) and
        // lands at (100 - 80, 75 - 65) = (20, 10).
        const QRectF screen(bounds.center()
                                + (LaptopView::ScreenRect.topLeft()
                                   - QPointF(LaptopView::DesignSize.width(),
                                             LaptopView::DesignSize.height())
                                         / 2)
                                      * scale,
                            LaptopView::ScreenRect.size() * scale);

        QStringList lines;
        for (const Job &job : hero.shownJobs().jobs())
            lines << job.title << AwayFace::caption(job) << job.timeText(clock.now()).value();
        // Figures sit in cells of their own: pieces on one baseline, close
        // together, read as one line.
        QList<SpyDevice::Text> shown;
        // A piece joins the one before it when their tops differ by less than half a pixel, it
        // does not start further left, and the gap is smaller than its height. With a height of
        // 12, a last piece ending at 106 takes in one starting at 107 but not one starting at 130.
        // Just the last piece is compared, so this relies on a line being painted from left to
        // right with no other text in between.
        for (const SpyDevice::Text &piece : spy.texts) {
            if (!shown.isEmpty() && qAbs(shown.last().rect.top() - piece.rect.top()) < 0.5
                && piece.rect.left() - shown.last().rect.right() < piece.rect.height()
                && piece.rect.left() >= shown.last().rect.left()) {
                shown.last().text += piece.text;
                shown.last().rect |= piece.rect;
            } else {
                shown.append(piece);
            }
        }
        QList<QRectF> placed;
        for (const QString &line : lines) {
            SCOPED_TRACE(line.toStdString());
            // The match is on the exact text, so a shortened line finds nothing. The first match
            // is taken, so two lines with equal text would get the same rectangle and count as
            // overlapping.
            const auto drawn = std::find_if(shown.begin(), shown.end(), [&](const auto &t) {
                return t.text == line;
            });
            // Drawn as text, whole, in the font and at the scale the painter
            // has: not cut short, and not a resampled picture of text.
            ASSERT_NE(drawn, shown.end());
            EXPECT_TRUE(screen.contains(drawn->rect)) << rectText(drawn->rect);
            for (const QRectF &other : placed)
                EXPECT_FALSE(other.intersects(drawn->rect))
                    << rectText(drawn->rect) << " " << rectText(other);
            placed.append(drawn->rect);
        }
    }
}
