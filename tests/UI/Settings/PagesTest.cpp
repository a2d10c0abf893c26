/*
 * Opens the Faces, Showing and General pages and checks that a page agrees with the model, sensor
 * or file behind it. On the Faces page changes run both ways, from a switch or a dragged row to
 * the face list and from the stored lists back to the rows, with queued events processed in
 * between. Fakes and paths go into the rig's context before the page is opened, because the page
 * is built from them. The last test reads the texts of the whole set of pages for words that
 * belong to another platform.
 */
#include "Core/Display/LoginItem.h"
#include "Core/Lyrics/LyricsSource.h"
#include "Core/Weather/WeatherModel.h"
#include "Platform/LidPose.h"
#include "Support/Fakes/FakeLidSensor.h"
#include "Support/QtPrinters.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Settings/FacesPage.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/GeneralPage.h"
#include "UI/Settings/SettingsRig.h"
#include "UI/Settings/ShowingPage.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

TEST(FacesPage, switchesFacesAndKeepsTheLastOneOn)
{
    SettingsRig rig;
    QStringList order;
    for (Face face : allFaces())
        order.append(storedName(face));
    // Every face is in the order but two are on, so a single click is enough to reach the case of
    // one face left.
    rig.faces.setList(FaceList::fromStored(order, QStringList{"away", "digitalClock"}));
    rig.open(SettingsPage::Faces);
    auto *page = rig.view->pageAs<FacesPage>();
    EXPECT_TRUE(page->switchFor(Face::Away)->isEnabled());
    EXPECT_FALSE(page->switchFor(Face::Calendar)->isChecked());

    page->switchFor(Face::DigitalClock)->click();
    // Lets queued updates run first. The switch is then asked for again rather than kept, as the
    // rows may be built anew after a change.
    QCoreApplication::processEvents();
    EXPECT_FALSE(rig.faces.list().on.contains(Face::DigitalClock));
    EXPECT_FALSE(page->switchFor(Face::Away)->isEnabled()) << "the last face on stays on";
    EXPECT_TRUE(rig.defaults.storedStringList("facesOn").has_value());

    page->switchFor(Face::Note)->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig.faces.list().on.contains(Face::Note));
    // With a second face on, Away is no longer the last one and its switch is released.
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
    // Row 3 goes to the front and the others move down: A B C D becomes D A B C.
    expected.move(3, 0);
    EXPECT_EQ(rig.faces.list().order, expected);
    // A move must neither lose a row nor leave a copy behind.
    EXPECT_EQ(page->list()->count(), before.size());
}

TEST(FacesPage, screenReadersFindEachFaceRowWhereItShows)
{
    SettingsRig rig;
    rig.open(SettingsPage::Faces);
    // Away from the screen's corner, local and global coordinates differ, so a row that reports
    // the wrong kind is caught. The height set next leaves room for several rows.
    rig.view->move(300, 200);
    rig.view->resize(700, 900);
    rig.view->show();
    QCoreApplication::processEvents();
    auto *page = rig.view->pageAs<FacesPage>();
    QListWidget *list = page->list();
    QAccessibleInterface *rows = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(rows);
    ASSERT_GE(rows->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface *row = rows->child(i);
        ASSERT_TRUE(row);
        const QRect shown = list->visualItemRect(list->item(i));
        EXPECT_EQ(row->text(QAccessible::Name), list->item(i)->data(Qt::AccessibleTextRole));
        // visualItemRect is relative to the viewport while an accessible rect is in screen
        // coordinates, so the corner is mapped and the size kept.
        EXPECT_EQ(row->rect(), QRect(list->viewport()->mapToGlobal(shown.topLeft()), shown.size()));
    }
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
    // The stored order names three faces, so the first three places are compared and the test
    // leaves open where the others go.
    EXPECT_EQ(rig.faces.list().order.mid(0, 3),
              (QList<Face>{Face::Note, Face::Weather, Face::Away}));
    EXPECT_TRUE(page->switchFor(Face::Note)->isChecked());
    // Away is in the stored order but not among the faces that are on. The two keys are separate,
    // and a place in the order doesn't turn a face on.
    EXPECT_FALSE(page->switchFor(Face::Away)->isChecked());
    EXPECT_EQ(page->list()->item(0)->data(Qt::AccessibleTextRole).toString(), title(Face::Note));
}

TEST(ShowingPage, theLidReadsOnlyWhileTheWindowIsVisible)
{
    SettingsRig rig;
    // A borrowed pointer: the fake belongs to the LidPose made below, so it can be used only while
    // that object lives. It is set when the page calls makeLid.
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
    // Set before the window counts as visible, since the first value is taken at that moment.
    // 123.9 must show as 123; if it were rounded it would read 124, and the next reading could not
    // be told from it. The repeated 124.2 gives later polls the same answer.
    sensor->readings = {123.9, 124.2, 124.2, 124.2, 124.2};
    rig.view->setWindowVisible(true);
    EXPECT_TRUE(sensor->isOpen);
    EXPECT_EQ(page->lidAngle()->text(), "123°") << "read at once, the fraction dropped";
    // One polling interval and 100 ms to spare, so at least one timed read has happened.
    QTest::qWait(LidPose::PollMilliseconds + 100);
    EXPECT_EQ(page->lidAngle()->text(), "124°");
    rig.view->setWindowVisible(false);
    // The sensor is closed, not just ignored, and the last angle gives way to the dash instead of
    // standing as if it were current.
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
        // makeLid still returns an object, so the section is left out because of what the sensor
        // reports, not because of a null pointer.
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
    // The entry's folder would lie beneath a regular file, so it can't be created whatever rights
    // the test runs with. Taking away write permission would not stop a test run as root.
    LoginItem login(blocked + "/inside", "/opt/velmarch/bin/velmarch-app");
    rig.context.loginItem = &login;
    rig.open(SettingsPage::General);
    auto *page = rig.view->pageAs<GeneralPage>();
    EXPECT_TRUE(FormSection::rowOf(page->loginProblem())->isHidden());
    page->launchAtLogin()->click();
    // The click turns the switch on, and the failed write has to turn it off again, so that it
    // shows the real state.
    EXPECT_FALSE(page->launchAtLogin()->isChecked());
    EXPECT_FALSE(FormSection::rowOf(page->loginProblem())->isHidden());
    EXPECT_FALSE(page->loginProblem()->text().isEmpty());

    // Updates are the distribution's: the page offers none.
    for (const QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        EXPECT_FALSE(button->text().contains("update", Qt::CaseInsensitive))
            << button->text().toStdString();
        EXPECT_FALSE(button->accessibleName().contains("update", Qt::CaseInsensitive))
            << button->accessibleName().toStdString();
    }
    for (const QLabel *label : page->findChildren<QLabel *>())
        EXPECT_FALSE(label->text().contains("update", Qt::CaseInsensitive))
            << label->text().toStdString();
}

TEST(GeneralPage, aboutLinksOnlyToTheInstalledReadme)
{
    // The path is worked out from the folder of the program: bin gives way to share/doc/velmarch
    // beside it.
    EXPECT_EQ(GeneralPage::installedReadme("/usr/local/bin"),
              "/usr/local/share/doc/velmarch/README.md");
    struct Case
    {
        const char *name;
        bool installed;
        QStringList buttons;
    };
    const Case cases[] = {
        {"installed README", true, {"Read Me"}},
        {"no README: no links at all", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRig rig;
        rig.context.readmePath = rig.dir.filePath("share/doc/velmarch/README.md");
        if (c.installed) {
            QDir().mkpath(QFileInfo(rig.context.readmePath).path());
            // An empty file will do, as the button depends on the README being there and not on
            // what it says.
            QFile(rig.context.readmePath).open(QIODevice::WriteOnly);
        }
        rig.open(SettingsPage::General);
        QStringList flat;
        for (QPushButton *button : rig.view->pageWidget()->findChildren<QPushButton *>()) {
            // Links are told from the page's other buttons by being flat, so any other flat button
            // added to this page would upset the comparison below.
            if (button->isFlat())
                flat.append(button->text());
        }
        EXPECT_EQ(flat, c.buttons);
        const QList<GeneralPage::Link> links = GeneralPage::links(rig.context.readmePath);
        EXPECT_EQ(links.size(), c.buttons.size());
        // first() needs a list that isn't empty, and the case without a README has no links.
        if (!links.isEmpty()) {
            EXPECT_EQ(links.first().url, QUrl::fromLocalFile(rig.context.readmePath));
        }
        for (QLabel *label : rig.view->pageWidget()->findChildren<QLabel *>())
            EXPECT_FALSE(label->text().contains("support")) << label->text().toStdString();

        // With or without links, the section says what leaves the computer
        // and for which service.
        auto *page = rig.view->pageAs<GeneralPage>();
        ASSERT_TRUE(page->privacyRow());
        EXPECT_FALSE(page->privacyRow()->isHidden());
        QStringList said;
        for (const QLabel *label : page->privacyRow()->findChildren<QLabel *>())
            said << label->text();
        const QString privacy = said.join(' ');
        EXPECT_TRUE(said.contains("Privacy"));
        // The hosts are taken from the code that holds the services' addresses. If a service is
        // changed there, this fails until the privacy text names the new one.
        for (const QString &host : {QUrl(HttpWeatherFetcher::standardBase()).host(),
                                    LyricsSource::defaultBaseUrl().host()})
            EXPECT_TRUE(privacy.contains(host)) << host.toStdString();
        for (const char *what : {"coordinates", "MET Norway", "title and artist", "LRCLIB"})
            EXPECT_TRUE(privacy.contains(QLatin1String(what))) << what;
    }
}

TEST(SettingsPages, speakOfThisComputerAndItsDesktop)
{
    // Another platform's machine, key glyphs, fonts, tools, places and permissions.
    const QRegularExpression foreign(
        QStringLiteral("\\bMac\\b|macOS|[⌘⌥⌃⇧]|\\bSF |New York|Xcode|Time Machine|[Tt]rackpad|"
                       "Help Center|Email Support|access is off|Final Cut|Premiere"));
    for (SettingsPage page : allSettingsPages()) {
        SCOPED_TRACE(int(page));
        // A new rig for every page, so nothing done for one page can alter the texts of the next.
        SettingsRig rig;
        rig.open(page);
        QStringList texts;
        QWidget *root = rig.view->pageWidget();
        for (QLabel *label : root->findChildren<QLabel *>())
            texts << label->text();
        // A button can have a visible text, an accessible name or both, and a screen reader's user
        // hears the name, so both are collected.
        for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
            texts << button->text() << button->accessibleName();
        for (QComboBox *picker : root->findChildren<QComboBox *>()) {
            // Takes in every choice, not just the current one, since the others are seen as soon
            // as the list opens.
            for (int i = 0; i < picker->count(); ++i)
                texts << picker->itemText(i);
        }
        for (QLineEdit *field : root->findChildren<QLineEdit *>())
            texts << field->placeholderText();
        // The pattern matches parts of a text, with word boundaries where a short word could sit
        // inside a longer one: "Mac" is caught, "Machine" is not.
        for (const QString &text : texts)
            EXPECT_FALSE(foreign.match(text).hasMatch()) << text.toStdString();
    }
}
