/*
 * Checks the settings view as a whole and the window around it: changing pages, the footer status,
 * sections supplied by other subsystems, the live preview, fades and scrolling. Most tests open a
 * view through SettingsRig, then turn to another page, change a key or resize, and look at what
 * the view shows. Two tests go through SettingsWindow instead, which makes its view when a page is
 * asked for and drops it on close. Tests that depend on geometry or painting size and show the
 * widget first.
 */
#include "Faces/Builder/FaceView.h"
#include "Support/Fakes/FakeMotionPreference.h"
#include "Support/QtPrinters.h"
#include "UI/Kit/LaptopView.h"
#include "UI/Preview/StudioPreview.h"
#include "UI/Settings/AppearanceSettings.h"
#include "UI/Settings/FacesPage.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsRig.h"
#include "UI/Settings/SettingsWindow.h"
#include "UI/Settings/SoundSettings.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

TEST(SettingsView, opensOnThePageAskedAndTheSidebarSwitchesPages)
{
    SettingsRig rig;
    SettingsView &view = rig.open(SettingsPage::Integrations);
    EXPECT_TRUE(view.rowFor(SettingsPage::Integrations)->isChecked());
    EXPECT_EQ(view.pageTitle()->text(), "Integrations");
    EXPECT_EQ(view.pageSubtitle()->text(),
              "Terminal jobs, coding agents and downloads on the Away face.");

    // The view is given a size and shown before the clicks, so the sidebar rows are laid out where
    // the mouse events are sent.
    view.resize(1080, 700);
    view.show();
    QTest::mouseClick(view.rowFor(SettingsPage::Sound), Qt::LeftButton);
    EXPECT_EQ(view.page(), SettingsPage::Sound);
    EXPECT_TRUE(view.pageAs<SoundSettings>());
    EXPECT_FALSE(view.rowFor(SettingsPage::Integrations)->isChecked());

    // Clicking the page already shown keeps its form.
    QWidget *form = view.pageWidget();
    QTest::mouseClick(view.rowFor(SettingsPage::Sound), Qt::LeftButton);
    EXPECT_EQ(view.pageWidget(), form);

    // Every page builds, showing writes nothing.
    const QStringList keysBefore = QStringList();
    for (SettingsPage page : allSettingsPages()) {
        SCOPED_TRACE(rawValue(page).toStdString());
        view.setPage(page);
        ASSERT_TRUE(view.pageWidget());
        EXPECT_EQ(view.pageTitle()->text(), title(page));
    }
    // Checked after the loop has built every page, so a page that stored its defaults on being
    // shown would be caught here.
    EXPECT_FALSE(rig.defaults.contains("autoStart"));
    EXPECT_FALSE(rig.defaults.contains("theme"));
}

TEST(SettingsView, theFooterFollowsTheIdleStartKeys)
{
    SettingsRig rig;
    // Set before opening, so the view starts on battery. With "alsoOnBattery" off by default, that
    // is enough to hold the idle start back.
    rig.onCharger = false;
    SettingsView &view = rig.open(SettingsPage::General);
    // There is no SettingsWindow here to tell the view that it is on screen, so the test does so
    // itself.
    view.setWindowVisible(true);
    EXPECT_EQ(view.status()->text(), "Idle start paused on battery");
    rig.defaults.setBool("alsoOnBattery", true);
    EXPECT_EQ(view.status()->text(), "Idle start after 5 min");
    // A pause outranks the idle minutes: the status was "Idle start after 5 min" and changes
    // although that setting still stands.
    rig.defaults.setDouble("pausedUntil", double(rig.clock.now().toSecsSinceEpoch() + 3600));
    EXPECT_TRUE(view.status()->text().startsWith("Paused until "))
        << view.status()->text().toStdString();
    // The pause still has an hour to run, so this also shows that a switched-off idle start
    // outranks a pause.
    rig.defaults.setBool("autoStart", false);
    EXPECT_EQ(view.status()->text(), "Idle start off");
}

TEST(SettingsView, otherSubsystemsFillTheirSlotsWithOneLine)
{
    SettingsRig rig;
    struct Section final : QLabel
    {
        // fill takes just the type, so the section needs this constructor: the store first, then
        // the parent.
        Section(Defaults &, QWidget *parent)
            : QLabel(QStringLiteral("a subsystem's section"), parent)
        {}
    };
    // The slots are filled before the view opens, so the pages find their sections when they are
    // built.
    rig.context.sections.fill<Section>(SettingsSlot::Breaks);
    rig.context.sections.fill<Section>(SettingsSlot::Timers);

    SettingsView &view = rig.open(SettingsPage::Breaks);
    // On the Breaks page the section is the page widget itself, with no form around it, unlike on
    // the Faces page below.
    EXPECT_TRUE(qobject_cast<QLabel *>(view.pageWidget()));
    EXPECT_EQ(static_cast<QLabel *>(view.pageWidget())->text(), "a subsystem's section");

    // A section on the Faces page gets the page's header and footnote.
    view.setPage(SettingsPage::Faces);
    QStringList headers;
    for (const FormSection *section : view.pageWidget()->findChildren<FormSection *>()) {
        if (section->header())
            headers.append(section->header()->text());
    }
    EXPECT_EQ(headers, QStringList{"Timers"}) << "empty slots show nothing";
    // Section has no meta-object of its own, so findChild<Section *> would take any label.
    const QList<QWidget *> children = view.pageWidget()->findChildren<QWidget *>();
    EXPECT_TRUE(std::any_of(children.begin(), children.end(), [](QWidget *child) {
        return dynamic_cast<Section *>(child) != nullptr;
    }));
}

TEST(SettingsView, wideCardsCentreTheirContent)
{
    struct Case
    {
        int width;
        SettingsPage page;
        SettingsView::DetailLayout layout;
    };
    // The first number centres a column of 852: at a width of 1000 it is (1000 - 852) / 2 = 74,
    // and it is 0 up to 852. The second is 54 from 852 on for Sound and Breaks, but stays 0 for
    // Appearance and Faces, the two pages with a live preview.
    const Case cases[] = {
        {592, SettingsPage::Breaks, {0, 0}},
        {851, SettingsPage::Sound, {0, 0}},
        {852, SettingsPage::Sound, {0, 54}},
        {852, SettingsPage::Appearance, {0, 0}},
        {1000, SettingsPage::Breaks, {74, 54}},
        {1000, SettingsPage::Faces, {74, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(SettingsView::detailLayout(c.width, c.page), c.layout);
    }
}

TEST(SettingsWindow, keepsThePageWhileOpenAndStartsAfreshAfterAClose)
{
    SettingsRig rig;
    SettingsWindow window(rig.context);
    window.showPage(SettingsPage::General);
    ASSERT_TRUE(window.view());
    EXPECT_TRUE(window.view()->isWindowVisible());
    window.view()->setPage(SettingsPage::Sound);
    // The request names General while Sound is open. The window must not take the user away from
    // the page being read.
    window.showPage(SettingsPage::General);
    EXPECT_EQ(window.view()->page(), SettingsPage::Sound) << "a request while open keeps the page";

    // Closing drops the view but saves the window's frame in the store. The next request therefore
    // gets a new view, on the page it names.
    window.close();
    EXPECT_FALSE(window.view());
    EXPECT_FALSE(rig.defaults.data(SettingsWindow::FrameKey).isEmpty()) << "the frame is kept";
    window.showPage(SettingsPage::Integrations);
    ASSERT_TRUE(window.view());
    EXPECT_EQ(window.view()->page(), SettingsPage::Integrations);
}

TEST(SettingsWindow, aPackImportedFromOutsideShowsItsMessage)
{
    SettingsRig rig;
    SettingsWindow window(rig.context);
    window.showPage(SettingsPage::General);
    // A low window keeps the foot of the Appearance page out of sight, so the message can be seen
    // only if the page scrolls to it.
    window.resize(900, 560);
    QCoreApplication::processEvents();
    // Not a pack: the message says why, at the foot of the long page.
    const QString path = QDir(rig.dir.path()).filePath("broken.velmarch");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a pack");
    file.close();
    window.importPack(path);
    // Layout and scrolling may still have events waiting, so they are run before any position is
    // measured.
    QCoreApplication::processEvents();
    auto *page = window.view()->pageAs<AppearanceSettings>();
    ASSERT_TRUE(page);
    QWidget *row = FormSection::rowOf(page->packMessage());
    ASSERT_TRUE(row->isVisible());
    QScrollArea *scroll = nullptr;
    // Climbs from the row through its parents to the nearest scroll area, and ends with null if
    // there is none.
    for (QWidget *w = row; w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QScrollArea *>(w);
    ASSERT_TRUE(scroll);
    // The row's rectangle in the viewport's coordinates. Being contained means the whole row is in
    // view; one cut off at the edge would fail.
    const QRect shown(row->mapTo(scroll->viewport(), QPoint()), row->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
        << shown.y() << " in " << scroll->viewport()->height();
}

TEST(SettingsView, theLivePreviewStandsBesideOrAboveOnItsTwoPagesOnly)
{
    struct Case
    {
        int windowWidth;
        SettingsPage page;
        SettingsView::PreviewPlace place;
    };
    using P = SettingsView::PreviewPlace;
    const Case cases[] = {
        {1080, SettingsPage::Appearance, P::Beside},
        {1080, SettingsPage::Faces, P::Beside},
        {1028, SettingsPage::Faces, P::Beside},
        {1027, SettingsPage::Faces, P::Above},
        {820, SettingsPage::Appearance, P::Above},
        {1080, SettingsPage::General, P::None},
        {1080, SettingsPage::Sound, P::None},
        {820, SettingsPage::Integrations, P::None},
    };
    SettingsRig rig;
    // One view serves every case, so the table also tests moving the preview from beside to above
    // and taking it away, not just building it.
    SettingsView &view = rig.open(SettingsPage::General);
    view.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(rawValue(c.page).toStdString() + " at " + std::to_string(c.windowWidth));
        view.resize(c.windowWidth, 700);
        view.setPage(c.page);
        // previewPlace gets the window's width less 228. The preview stands beside the page from
        // 800 on: 1028 - 228 = 800 is enough, while 1027 leaves 799 and puts it above.
        EXPECT_EQ(SettingsView::previewPlace(c.windowWidth - 228, c.page), c.place);
        // On the other pages there must be no preview object at all, not one that is merely
        // hidden.
        ASSERT_EQ(view.preview() != nullptr, c.place != P::None);
        if (!view.preview())
            continue;
        EXPECT_EQ(view.preview()->laptop()->laptopWidth(),
                  c.place == P::Beside ? SettingsView::LaptopBeside : SettingsView::LaptopAbove);
        // The caption keeps its text in both places but is visible only beside the page.
        EXPECT_EQ(view.previewCaption()->isVisible(), c.place == P::Beside);
        EXPECT_EQ(view.previewCaption()->text(), "Live: every change shows here at once.");
    }
}

TEST(SettingsView, thePreviewKeepsItsFaceAcrossPagesAndANewNightModeDropsTheFlip)
{
    SettingsRig rig;
    SettingsView &view = rig.open(SettingsPage::Appearance);
    view.resize(1080, 700);
    view.show();
    ASSERT_TRUE(view.preview());
    // Picks a face and forces the night look, so both parts of the selection hold something that
    // could be lost.
    view.preview()->nextButton()->click();
    view.preview()->nightButton()->click();
    const StudioSelection chosen = view.previewSelection();
    ASSERT_TRUE(chosen.picked);
    ASSERT_TRUE(chosen.forcedNight);

    // Sound has no preview, so going through it removes the widget. The selection survives only if
    // the view keeps it apart from the preview.
    view.setPage(SettingsPage::Sound);
    view.setPage(SettingsPage::Faces);
    EXPECT_EQ(view.previewSelection(), chosen);
    EXPECT_EQ(view.preview()->shownFace(), *chosen.picked);

    // A new night mode drops the forced look, so the setting decides again, but leaves the picked
    // face alone. With "always" the preview shows night without being forced.
    rig.defaults.setString("nightMode", "always");
    EXPECT_EQ(view.previewSelection().forcedNight, std::nullopt);
    EXPECT_EQ(view.previewSelection().picked, chosen.picked);
    EXPECT_TRUE(view.preview()->showsNight());
}

TEST(SettingsView, lessMotionChangesPagesWithoutAFade)
{
    // Declared before the rig so that it is destroyed after it: the context keeps a pointer to it
    // while the view lives.
    FakeMotionPreference motion;
    SettingsRig rig;
    rig.context.motion = &motion;
    SettingsView &view = rig.open(SettingsPage::General);
    view.resize(1080, 700);
    view.show();
    EXPECT_FALSE(view.isFading()) << "the first page is simply there";
    view.setPage(SettingsPage::Appearance);
    EXPECT_TRUE(view.isFading());
    // The fade runs in the event loop, so the test waits for its end, for two seconds at most.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.isFading(); }, 2000));
    EXPECT_FALSE(view.preview()->faceView()->reduceMotion());

    motion.setReduced(true);
    EXPECT_TRUE(view.preview()->faceView()->reduceMotion()) << "the miniature follows at once";
    view.setPage(SettingsPage::Sound);
    EXPECT_FALSE(view.isFading());
    // Sound had no preview, so the one on Faces appears after the preference changed and has to
    // start with reduced motion.
    view.setPage(SettingsPage::Faces);
    EXPECT_FALSE(view.isFading());
    EXPECT_TRUE(view.preview()->faceView()->reduceMotion());
}

TEST(SettingsView, rowsScrolledUnderTheHeaderEndAtARule)
{
    SettingsRig rig;
    SettingsView &view = rig.open(SettingsPage::Showing);
    view.resize(820, 560);
    view.show();
    QScrollArea *scroll = nullptr;
    for (QWidget *w = view.pageWidget(); w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QScrollArea *>(w);
    ASSERT_TRUE(scroll);
    // Without room to scroll, setting the bar to 40 would do nothing and the comparison below
    // would mean nothing.
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the page scrolls at this height";
    // The line just above the rows, across the card: the header's own pixels.
    const QPoint topLeft = scroll->mapTo(&view, QPoint());
    // One pixel high, ending right where the scroll area begins, so moving rows can't alter it
    // themselves.
    const QRect line(topLeft.x(), topLeft.y() - 1, scroll->viewport()->width(), 1);
    const auto shown = [&] {
        // Pending events are run first, so the picture shows the header after it has reacted to
        // the scroll bar.
        QCoreApplication::processEvents();
        return view.grab(line).toImage();
    };
    const QImage resting = shown();
    scroll->verticalScrollBar()->setValue(40);
    EXPECT_NE(shown(), resting) << "scrolled rows end at a rule";
    scroll->verticalScrollBar()->setValue(0);
    EXPECT_EQ(shown(), resting) << "at the top the header stands alone";
}
