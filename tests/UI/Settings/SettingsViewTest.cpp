#include "Support/QtPrinters.h"
#include "UI/Settings/FacesPage.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsRig.h"
#include "UI/Settings/SettingsWindow.h"
#include "UI/Settings/SoundSettings.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

TEST(SettingsView, opensOnThePageAskedAndTheSidebarSwitchesPages)
{
    SettingsRig rig;
    SettingsView &view = rig.open(SettingsPage::Integrations);
    EXPECT_TRUE(view.rowFor(SettingsPage::Integrations)->isChecked());
    EXPECT_EQ(view.pageTitle()->text(), "Integrations");
    EXPECT_EQ(view.pageSubtitle()->text(),
              "Terminal jobs, coding agents and downloads on the Away face.");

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
    EXPECT_FALSE(rig.defaults.contains("autoStart"));
    EXPECT_FALSE(rig.defaults.contains("theme"));
}

TEST(SettingsView, theFooterFollowsTheIdleStartKeys)
{
    SettingsRig rig;
    rig.onCharger = false;
    SettingsView &view = rig.open(SettingsPage::General);
    view.setWindowVisible(true);
    EXPECT_EQ(view.status()->text(), "Idle start paused on battery");
    rig.defaults.setBool("alsoOnBattery", true);
    EXPECT_EQ(view.status()->text(), "Idle start after 5 min");
    rig.defaults.setDouble("pausedUntil", double(rig.clock.now().toSecsSinceEpoch() + 3600));
    EXPECT_TRUE(view.status()->text().startsWith("Paused until "))
        << view.status()->text().toStdString();
    rig.defaults.setBool("autoStart", false);
    EXPECT_EQ(view.status()->text(), "Idle start off");
}

TEST(SettingsView, otherSubsystemsFillTheirSlotsWithOneLine)
{
    SettingsRig rig;
    struct Section final : QLabel
    {
        Section(Defaults &, QWidget *parent)
            : QLabel(QStringLiteral("a subsystem's section"), parent)
        {}
    };
    rig.context.sections.fill<Section>(SettingsSlot::Breaks);
    rig.context.sections.fill<Section>(SettingsSlot::Timers);

    SettingsView &view = rig.open(SettingsPage::Breaks);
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
    EXPECT_TRUE(view.pageWidget()->findChild<Section *>());
}

TEST(SettingsView, wideCardsCentreTheirContent)
{
    struct Case
    {
        int width;
        SettingsPage page;
        SettingsView::DetailLayout layout;
    };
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
    window.showPage(SettingsPage::General);
    EXPECT_EQ(window.view()->page(), SettingsPage::Sound) << "a request while open keeps the page";

    window.close();
    EXPECT_FALSE(window.view());
    EXPECT_FALSE(rig.defaults.data(SettingsWindow::FrameKey).isEmpty()) << "the frame is kept";
    window.showPage(SettingsPage::Integrations);
    ASSERT_TRUE(window.view());
    EXPECT_EQ(window.view()->page(), SettingsPage::Integrations);
}
