#include "Core/Display/LoginItem.h"
#include "Platform/LidPose.h"
#include "Support/Fakes/FakeLidSensor.h"
#include "Support/QtPrinters.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Settings/FacesPage.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/GeneralPage.h"
#include "UI/Settings/SettingsRig.h"
#include "UI/Settings/ShowingPage.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

TEST(FacesPage, switchesFacesAndKeepsTheLastOneOn)
{
    SettingsRig rig;
    QStringList order;
    for (Face face : allFaces())
        order.append(storedName(face));
    rig.faces.setList(FaceList::fromStored(order, QStringList{"away", "digitalClock"}));
    rig.open(SettingsPage::Faces);
    auto *page = rig.view->pageAs<FacesPage>();
    EXPECT_TRUE(page->switchFor(Face::Away)->isEnabled());
    EXPECT_FALSE(page->switchFor(Face::Calendar)->isChecked());

    page->switchFor(Face::DigitalClock)->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(rig.faces.list().on.contains(Face::DigitalClock));
    EXPECT_FALSE(page->switchFor(Face::Away)->isEnabled()) << "the last face on stays on";
    EXPECT_TRUE(rig.defaults.storedStringList("facesOn").has_value());

    page->switchFor(Face::Note)->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig.faces.list().on.contains(Face::Note));
    EXPECT_TRUE(page->switchFor(Face::Away)->isEnabled());
}

TEST(FacesPage, draggingARowSavesTheOrder)
{
    SettingsRig rig;
    rig.open(SettingsPage::Faces);
    auto *page = rig.view->pageAs<FacesPage>();
    const QList<Face> before = rig.faces.list().order;
    // What a drop does to the list's model: the row moves, the page saves.
    page->list()->model()->moveRow(QModelIndex(), 3, QModelIndex(), 0);
    QCoreApplication::processEvents();
    QList<Face> expected = before;
    expected.move(3, 0);
    EXPECT_EQ(rig.faces.list().order, expected);
    EXPECT_EQ(page->list()->count(), before.size());
}

TEST(FacesPage, followsAFaceListWrittenElsewhere)
{
    SettingsRig rig;
    rig.open(SettingsPage::Faces);
    auto *page = rig.view->pageAs<FacesPage>();
    // A pack or another copy of the settings writes the stored list.
    rig.defaults.setStringList("facesOn", {"note", "weather"});
    rig.defaults.setStringList("faceOrder", {"note", "weather", "away"});
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.faces.list().order.mid(0, 3),
              (QList<Face>{Face::Note, Face::Weather, Face::Away}));
    EXPECT_TRUE(page->switchFor(Face::Note)->isChecked());
    EXPECT_FALSE(page->switchFor(Face::Away)->isChecked());
    EXPECT_EQ(page->list()->item(0)->data(Qt::AccessibleTextRole).toString(), title(Face::Note));
}

TEST(ShowingPage, theLidReadsOnlyWhileTheWindowIsVisible)
{
    SettingsRig rig;
    FakeLidSensor *sensor = nullptr;
    rig.context.makeLid = [&sensor] {
        auto fake = std::make_unique<FakeLidSensor>();
        fake->readings = {110.0};
        sensor = fake.get();
        return std::make_unique<LidPose>(std::move(fake));
    };
    rig.open(SettingsPage::Showing);
    auto *page = rig.view->pageAs<ShowingPage>();
    ASSERT_TRUE(page->lidStart()) << "a machine with a sensor shows the lid section";
    EXPECT_EQ(page->lidThreshold()->text(), "Past 130°");
    EXPECT_FALSE(FormSection::rowOf(page->lidThreshold())->isEnabled());
    EXPECT_EQ(page->lidAngle()->text(), "—");

    rig.view->show();
    sensor->readings = {123.9, 124.2, 124.2, 124.2, 124.2};
    rig.view->setWindowVisible(true);
    EXPECT_TRUE(sensor->isOpen);
    EXPECT_EQ(page->lidAngle()->text(), "123°") << "read at once, the fraction dropped";
    QTest::qWait(LidPose::PollMilliseconds + 100);
    EXPECT_EQ(page->lidAngle()->text(), "124°");
    rig.view->setWindowVisible(false);
    EXPECT_FALSE(sensor->isOpen);
    EXPECT_EQ(page->lidAngle()->text(), "—");

    page->lidThreshold()->setValue(200);
    EXPECT_EQ(rig.defaults.storedDouble("lidThreshold"), 160.0) << "the stepper stops at 160";
}

TEST(ShowingPage, withoutASensorThereIsNoLidSection)
{
    SettingsRig rig;
    rig.context.makeLid = [] {
        auto fake = std::make_unique<FakeLidSensor>();
        fake->present = false;
        return std::make_unique<LidPose>(std::move(fake));
    };
    rig.open(SettingsPage::Showing);
    EXPECT_FALSE(rig.view->pageAs<ShowingPage>()->lidStart());
}

TEST(GeneralPage, aRefusedLoginChangeSpringsBackWithItsProblem)
{
    SettingsRig rig;
    // A file where the folder should be: the entry cannot be written.
    const QString blocked = rig.dir.path() + "/autostart";
    QFile(blocked).open(QIODevice::WriteOnly);
    LoginItem login(blocked + "/inside", "/opt/velmarch/bin/velmarch-app");
    rig.context.loginItem = &login;
    rig.open(SettingsPage::General);
    auto *page = rig.view->pageAs<GeneralPage>();
    EXPECT_TRUE(FormSection::rowOf(page->loginProblem())->isHidden());
    page->launchAtLogin()->click();
    EXPECT_FALSE(page->launchAtLogin()->isChecked());
    EXPECT_FALSE(FormSection::rowOf(page->loginProblem())->isHidden());
    EXPECT_FALSE(page->loginProblem()->text().isEmpty());

    // Updates are the distribution's: the switch and button are disabled.
    EXPECT_FALSE(page->automaticUpdates()->isEnabled());
    EXPECT_FALSE(page->checkForUpdates()->isEnabled());
}
