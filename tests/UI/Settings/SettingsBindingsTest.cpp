/*
 * Works the controls on the settings pages and checks that each stays in step with its stored key
 * in both directions. A test sets up a SettingsRig, stores whatever the page should meet at the
 * start, and only then opens the page. It finds controls by accessible name, by row label or
 * through the page's accessors, changes either the control or the key, and looks at the other
 * side. The getters whose names begin with "stored" check what was really written, so a default
 * that is merely shown can't pass for a saved value.
 */
#include "Support/QtPrinters.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsRig.h"
#include "UI/Settings/ShowingPage.h"
#include "UI/Settings/SoundSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(SettingsBindings, aSwitchWritesItsKeyAndAChangedKeyMovesTheSwitch)
{
    struct Case
    {
        SettingsPage page;
        const char *name;
        const char *key;
    };
    const Case cases[] = {
        {SettingsPage::Showing, "Start when I step away", "autoStart"},
        {SettingsPage::Showing, "Also on battery", "alsoOnBattery"},
        {SettingsPage::Sound, "Play sounds", "chime"},
        {SettingsPage::Sound, "Quiet during calls", "muteDuringCalls"},
        {SettingsPage::Sound, "Flip-clock tick", "sound.tick"},
        {SettingsPage::Sound, "Warm marimba", "sound.done"},
        {SettingsPage::Appearance, "Shift the picture slowly", "burnInShift"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case gives it an empty store, so the check that showing writes
        // nothing can't be upset by an earlier case.
        SettingsRig rig;
        rig.open(c.page);
        auto *toggle = rig.find<QAbstractButton>(QString::fromUtf8(c.name));
        ASSERT_TRUE(toggle);
        // Nothing is stored yet, so this reads the registered default. The rest of the case is
        // relative to it, which lets one table hold switches that start on and switches that start
        // off.
        const bool shown = rig.defaults.boolValue(c.key);
        EXPECT_EQ(toggle->isChecked(), shown) << "shows the default";
        EXPECT_FALSE(rig.defaults.contains(c.key)) << "showing writes nothing";
        toggle->click();
        EXPECT_EQ(rig.defaults.storedBool(c.key), !shown);
        // The other direction: the click left the opposite value stored, so this write is a real
        // change and the switch has to follow it without being touched.
        rig.defaults.setBool(c.key, shown);
        EXPECT_EQ(toggle->isChecked(), shown);
    }
}

TEST(SettingsBindings, aPickerWritesItsKeyAndShowsWhatIsStored)
{
    struct Case
    {
        SettingsPage page;
        const char *name;
        const char *key;
        // The item's index in the picker, counted from 0. It must differ from the one shown at the
        // start, or the write would prove little.
        int pick;
        // The type matters as well as the value: an int is compared with storedInteger, anything
        // else with storedString.
        QVariant written;
        QString shownAtStart;
    };
    const Case cases[] = {
        {SettingsPage::Showing, "After", "idleMinutes", 3, 10, "5 min idle"},
        {SettingsPage::Showing, "Show it as", "signal", 1, "halo", "Colour on the whole screen"},
        {SettingsPage::Appearance, "Typeface", "clockFont", 6, "lcd", "Rounded"},
        {SettingsPage::Appearance, "Owl", "mascot", 0, "off", "Bottom right"},
        {SettingsPage::Appearance, "Night mode", "nightMode", 2, "hours", "Sunset to sunrise"},
        {SettingsPage::Appearance, "Turn the display off after", "displayOffHours", 4, 8, "4 hours"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRig rig;
        rig.open(c.page);
        auto *picker = rig.find<QComboBox>(QString::fromUtf8(c.name));
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->currentText(), c.shownAtStart);
        picker->setCurrentIndex(c.pick);
        // QComboBox sends activated only when a user chooses an item, not on setCurrentIndex, so
        // the test sends it by hand after moving the index.
        emit picker->activated(c.pick);
        if (c.written.typeId() == QMetaType::Int)
            EXPECT_EQ(rig.defaults.storedInteger(c.key), c.written.toInt());
        else
            EXPECT_EQ(rig.defaults.storedString(c.key), c.written.toString());
        // Removing the key has to reach the open picker too. For "After" the text goes from 10
        // minutes back to "5 min idle".
        rig.defaults.remove(c.key);
        EXPECT_EQ(picker->currentText(), c.shownAtStart) << "a removed key shows the default again";
    }
}

TEST(SettingsBindings, unknownStoredValuesShowAsStoredOrTheDefaultAndAreKept)
{
    SettingsRig rig;
    // The odd values go in before the page opens, so the pickers meet them while being built and
    // not as a later change.
    rig.defaults.setString("clockFont", "comic");
    rig.defaults.setString("signal", "strobe");
    rig.defaults.setInteger("displayOffHours", 3);
    rig.defaults.setInteger("idleMinutes", 7);
    rig.open(SettingsPage::Appearance);
    // An unknown name has no text to show, so the picker falls back to its default. A number can
    // be put into words, so 3 appears as "3 hours" although it isn't a regular choice.
    EXPECT_EQ(rig.find<QComboBox>("Typeface")->currentText(), "Rounded");
    EXPECT_EQ(rig.find<QComboBox>("Turn the display off after")->currentText(), "3 hours");
    rig.view->setPage(SettingsPage::Showing);
    EXPECT_EQ(rig.find<QComboBox>("Show it as")->currentText(), "Colour on the whole screen");
    // The idle start's minutes show as stored, in order among the choices.
    auto *after = rig.find<QComboBox>("After");
    EXPECT_EQ(after->currentText(), "7 min idle");
    // The picker normally has six items, with 10 minutes at index 3. The stored 7 sorts in just
    // before it, taking index 3 and raising the count to seven.
    EXPECT_EQ(after->currentIndex(), 3);
    EXPECT_EQ(after->count(), 7);
    rig.defaults.setInteger("idleMinutes", 10);
    EXPECT_EQ(after->currentText(), "10 min idle");
    EXPECT_EQ(after->count(), 6) << "the stored value's item goes once a choice is stored";
    // The step to 10 replaced the odd value, so it is stored once more before the last checks on
    // what the store keeps.
    rig.defaults.setInteger("idleMinutes", 7);
    EXPECT_EQ(rig.defaults.storedString("clockFont"), "comic");
    EXPECT_EQ(rig.defaults.storedInteger("idleMinutes"), 7);
    EXPECT_EQ(rig.defaults.storedInteger("displayOffHours"), 3);
}

TEST(SettingsBindings, controlsThatDependOnASwitchAreDisabledNotHidden)
{
    SettingsRig rig;
    rig.open(SettingsPage::Showing);
    // The whole row is checked, not just the control, so the title is disabled along with it.
    QWidget *after = FormSection::rowOf(rig.find<QComboBox>("After"));
    QWidget *battery = FormSection::rowOf(rig.find<QAbstractButton>("Also on battery"));
    rig.defaults.setBool("autoStart", false);
    EXPECT_FALSE(after->isEnabled());
    EXPECT_FALSE(battery->isEnabled());
    // The view is never shown in this test, so isVisible would be false whatever the page did.
    // isHidden is true only for a widget that was itself hidden.
    EXPECT_FALSE(after->isHidden());
    EXPECT_FALSE(battery->isHidden());
    rig.defaults.setBool("autoStart", true);
    EXPECT_TRUE(after->isEnabled());

    rig.view->setPage(SettingsPage::Sound);
    auto *sound = rig.view->pageAs<SoundSettings>();
    // This is the key behind "Play sounds"; the volume, the switches of the single sounds and the
    // quiet during calls all hang on it.
    rig.defaults.setBool("chime", false);
    EXPECT_FALSE(sound->volume()->isEnabled());
    EXPECT_FALSE(sound->switchFor(FoleySound::done)->isEnabled());
    EXPECT_FALSE(sound->switchFor(FoleySound::clear)->isEnabled());
    EXPECT_FALSE(sound->quietDuringCalls()->isEnabled());
}

TEST(SettingsBindings, theShowingPageOffersResumeOnlyWhilePaused)
{
    SettingsRig rig;
    rig.open(SettingsPage::Showing);
    auto *page = rig.view->pageAs<ShowingPage>();
    EXPECT_TRUE(page->pausedRow()->isHidden());
    // The key holds the end of the pause in seconds since the epoch, as a double, and is measured
    // against the rig's clock. Here the pause ends ten minutes from now.
    rig.defaults.setDouble("pausedUntil", double(rig.clock.now().toSecsSinceEpoch() + 600));
    EXPECT_FALSE(page->pausedRow()->isHidden());
    page->resume()->click();
    // Resume writes 0 and doesn't remove the key, so a stored 0 has to count as not paused.
    EXPECT_EQ(rig.defaults.storedDouble("pausedUntil"), 0.0);
    EXPECT_TRUE(page->pausedRow()->isHidden());
    rig.defaults.setDouble("pausedUntil", double(rig.clock.now().toSecsSinceEpoch() - 1));
    EXPECT_TRUE(page->pausedRow()->isHidden()) << "a pause in the past is no pause";
}

TEST(SettingsBindings, theShowOnPickerStoresTheScreenAndItsName)
{
    SettingsRig rig;
    rig.context.screens = [] { return QList<DeskScreen>{{"A", "Studio"}, {"B", "Dell"}}; };
    rig.open(SettingsPage::Showing);
    auto *page = rig.view->pageAs<ShowingPage>();
    QComboBox *showOn = page->showOn();
    EXPECT_EQ(showOn->currentText(), "The display with the pointer");
    // This row is of use only with a particular screen chosen, so it stays disabled while the
    // display follows the pointer.
    EXPECT_FALSE(FormSection::rowOf(page->permanent())->isEnabled());
    // Index 2 is the second screen, B. Both its identifier and its name are stored.
    showOn->setCurrentIndex(2);
    emit showOn->activated(2);
    EXPECT_EQ(rig.defaults.storedString("displayUUID"), "B");
    EXPECT_EQ(rig.defaults.string("displayName"), "Dell");
    EXPECT_TRUE(FormSection::rowOf(page->permanent())->isEnabled());

    // B goes away while it is still the stored choice. The list can't supply its name any more, so
    // the text has to come from the stored displayName.
    rig.context.screens = [] { return QList<DeskScreen>{{"A", "Studio"}}; };
    page->refreshScreens();
    EXPECT_EQ(showOn->currentText(), "Dell (not connected)");
}

TEST(SettingsBindings, soundRowsPreviewEvenWhileSwitchedOff)
{
    SettingsRig rig;
    rig.defaults.setBool("sound.done", false);
    rig.open(SettingsPage::Sound);
    auto *sound = rig.view->pageAs<SoundSettings>();
    EXPECT_EQ(sound->volume()->value(), 80);
    sound->playButton(FoleySound::done)->click();
    // The rig's preview hook only records the sound asked for, so the list shows that one click
    // gave exactly one preview.
    EXPECT_EQ(rig.previews, QList<FoleySound>{FoleySound::done});
    sound->volume()->setValue(25);
    // The slider counts in percent and the key holds a fraction: 25 becomes 0.25, which a double
    // holds exactly, so a plain comparison will do.
    EXPECT_EQ(rig.defaults.storedDouble("soundVolume"), 0.25);
}

TEST(SettingsBindings, digitsTypedIntoATimeFieldAreStoredAsTheArrowsStoreThem)
{
    struct Case
    {
        SettingsPage page;
        const char *field; // its row's title
        const char *key;
    };
    const Case cases[] = {
        {SettingsPage::Appearance, "From", "nightStart"},
        {SettingsPage::Appearance, "Until", "nightEnd"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.key);
        SettingsRig rig;
        // Stored before opening, so the page is built with night mode already set to fixed hours.
        rig.defaults.setString("nightMode", "hours");
        rig.open(c.page);
        rig.view->show();
        QTimeEdit *edit = nullptr;
        // The time fields are found by the label in their row, and the first match is kept.
        for (QTimeEdit *candidate : rig.view->findChildren<QTimeEdit *>()) {
            for (QLabel *label : FormSection::rowOf(candidate)->findChildren<QLabel *>())
                if (label->text() == QString::fromUtf8(c.field) && !edit)
                    edit = candidate;
        }
        ASSERT_TRUE(edit);
        edit->setFocus();
        edit->setCurrentSection(QDateTimeEdit::HourSection);
        // With the section selected, the typed digits replace the old hour and aren't added to it.
        edit->setSelectedSection(QDateTimeEdit::HourSection);
        QTest::keyClicks(edit, "07");
        edit->setCurrentSection(QDateTimeEdit::MinuteSection);
        edit->setSelectedSection(QDateTimeEdit::MinuteSection);
        QTest::keyClicks(edit, "45");
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(edit->time(), QTime(7, 45));
        // Times are stored as minutes since midnight: 7 * 60 + 45 = 465.
        EXPECT_EQ(rig.defaults.storedInteger(c.key), 7 * 60 + 45);
        edit->setCurrentSection(QDateTimeEdit::MinuteSection);
        // stepBy is what the arrow keys and buttons call. One step on the minutes gives 466, so
        // typing and stepping store the same kind of value.
        edit->stepBy(1);
        EXPECT_EQ(rig.defaults.storedInteger(c.key), 7 * 60 + 46);
    }
}
