/*
 * Checks the settings for the digital, analog and world clocks: which look a picker shows, which
 * options appear with it, and how the list of cities is edited. The stored defaults are the
 * meeting point. A test either writes a default and expects the widgets to follow, or works a
 * widget and expects the default to change. List edits are first checked as plain functions from a
 * list to the text to store, then through the buttons, the search field and the keyboard.
 */
#include "UI/Settings/Clocks/ClockSettingsSection.h"
#include "Core/Faces/FaceStyle.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Settings/SettingsTable.h"
#include "Faces/Clocks/WorldClocksFace.h"
#include "Support/QtPrinters.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Settings/Clocks/AnalogClockSettingsSection.h"
#include "UI/Settings/Clocks/FaceStylePicker.h"
#include "UI/Settings/Clocks/WorldClockSettingsSection.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives each test its own folder of settings, with the known keys registered before any section is
// built on them.
struct Fixture
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    Fixture() { registerAll(defaults); }
};

// Looks up the button inside the widget set on a row, so the row must exist. It is called again
// for every use, because an edit can change which rows the list holds.
QPushButton *removeButton(QListWidget *list, int row)
{
    return list->itemWidget(list->item(row))->findChild<QPushButton *>();
}

} // namespace

TEST(FaceStylePicker, showsTheStoredLookAsTheFaceReadsItAndWritesOnlyAPick)
{
    struct Case
    {
        const char *name;
        Face face;
        // Empty means that the key was never written, which is not the same as an empty string.
        std::optional<QString> stored;
        QString shown;
    };
    const Case cases[] = {
        {"nothing stored: the first look", Face::DigitalClock, {}, "Digital"},
        {"a look the face offers", Face::DigitalClock, "dotMatrix", "Dot Matrix"},
        {"a look of another face", Face::DigitalClock, "braun", "Digital"},
        {"no look at all", Face::AnalogClock, "sparkle", "Classic"},
        {"the world map", Face::WorldClocks, "map", "World Map"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps one case's stored look from reaching the next.
        Fixture f;
        if (c.stored)
            f.defaults.setString(SettingKey::style(c.face), *c.stored);
        FaceStylePicker picker(c.face, f.defaults);
        EXPECT_EQ(picker.picker()->currentText(), c.shown);
        // A stored look that the face does not offer is left as it is: "braun" shows as "Digital"
        // but stays "braun" in the defaults. With nothing stored, the key must still be unset
        // after showing.
        EXPECT_EQ(f.defaults.storedString(SettingKey::style(c.face)), c.stored)
            << "showing writes nothing";
        EXPECT_EQ(picker.picker()->count(), styles(c.face).size());
    }
    Fixture f;
    FaceStylePicker picker(Face::DigitalClock, f.defaults);
    // Entry 4 of the digital looks is the dot matrix. Emitting the signal plays the user's pick,
    // which is the only thing that writes.
    emit picker.picker()->activated(4);
    EXPECT_EQ(f.defaults.storedString(SettingKey::style(Face::DigitalClock)), "dotMatrix");
}

TEST(ClockSettingsSection, flipOptionsAndCreditsFollowTheLook)
{
    Fixture f;
    ClockSettingsSection section(f.defaults);
    f.defaults.setDouble("flipRadius", 0.25);
    EXPECT_TRUE(section.flipOptions()->isHidden());

    f.defaults.setString(SettingKey::style(Face::DigitalClock), "flip");
    EXPECT_FALSE(section.flipOptions()->isHidden());
    // The slider counts in thousandths because it holds whole numbers: 0.25 shows as 250, and 800
    // is stored as 0.8. The radius was set while the options were hidden, so they must show the
    // current value when they appear.
    EXPECT_EQ(section.radiusSlider()->value(), 250);
    section.radiusSlider()->setValue(800);
    EXPECT_DOUBLE_EQ(f.defaults.doubleValue("flipRadius"), 0.8);

    f.defaults.setString(SettingKey::style(Face::DigitalClock), "word");
    EXPECT_TRUE(section.flipOptions()->isHidden());
    EXPECT_DOUBLE_EQ(f.defaults.doubleValue("flipRadius"), 0.8) << "hiding keeps the value";

    // The credits name the pictures, so they show only while pictures ship.
    EXPECT_FALSE(ClockSettingsSection::footnote(false, true).contains("NASA"));
    EXPECT_FALSE(ClockSettingsSection::footnote(true, false).contains("NASA"));
    EXPECT_TRUE(ClockSettingsSection::footnote(true, true).contains("\n\nSolar Horizon pictures"));
    EXPECT_TRUE(section.footnoteLabel()->text().startsWith("On the display, swipe up or down"));
    // The look is still "word" here, so the credit is absent even though the pictures ship.
    EXPECT_FALSE(section.footnoteLabel()->text().contains("NASA"));
    // The pictures ship, so the Solar look's credit shows under its section.
    f.defaults.setString(SettingKey::style(Face::DigitalClock), "solar");
    EXPECT_TRUE(section.footnoteLabel()->text().contains(
        "Solar Horizon pictures: Earth, NASA Visible Earth · Moon, NASA/SDIO Clementine"));
}

TEST(ClockSettingsSection, switchesAreTintedForTheWindowPalette)
{
    struct Case
    {
        const char *name;
        QColor window;
        ColorScheme scheme;
    };
    const Case cases[] = {
        {"light window", QColor(240, 240, 240), ColorScheme::Light},
        {"dark window", QColor(30, 30, 30), ColorScheme::Dark},
    };
    // The palette belongs to the whole application, so it is kept here and put back at the end;
    // otherwise later tests would run with the dark window.
    const QPalette before = QApplication::palette();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPalette palette = before;
        palette.setColor(QPalette::Window, c.window);
        QApplication::setPalette(palette);
        // The sections are built after the palette is set, so their switches start out with the
        // scheme of this case.
        Fixture f;
        ClockSettingsSection clock(f.defaults);
        AnalogClockSettingsSection analog(f.defaults);
        // findChildren also returns hidden widgets, so a switch counts whether or not the current
        // look shows its row.
        QList<BrandSwitch *> switches = clock.findChildren<BrandSwitch *>();
        switches += analog.findChildren<BrandSwitch *>();
        EXPECT_EQ(switches.size(), 3) << "seconds, glossy flaps and sweep";
        for (const BrandSwitch *control : switches)
            EXPECT_EQ(control->colorScheme(), c.scheme);
    }
    QApplication::setPalette(before);
}

TEST(ClockSettingsSection, theAutomaticHoursChoiceNamesNoMacPlace)
{
    Fixture f;
    ClockSettingsSection section(f.defaults);
    // Guards against a loop that checks nothing: if no picker held the "auto" choice, the test
    // would otherwise pass.
    bool found = false;
    for (const QComboBox *picker : section.findChildren<QComboBox *>()) {
        // findData returns -1 when the picker has no such entry.
        const int automatic = picker->findData(QStringLiteral("auto"));
        if (automatic < 0)
            continue;
        found = true;
        EXPECT_FALSE(picker->itemText(automatic).contains("System Settings"));
    }
    EXPECT_TRUE(found);
}

TEST(AnalogClockSettingsSection, dialPickerOnlyForTheBraunLook)
{
    Fixture f;
    AnalogClockSettingsSection section(f.defaults);
    EXPECT_TRUE(section.dialRow()->isHidden());
    f.defaults.setString(SettingKey::style(Face::AnalogClock), "braun");
    EXPECT_FALSE(section.dialRow()->isHidden());
    QComboBox *dial = section.dialRow()->findChild<QComboBox *>();
    ASSERT_TRUE(dial);
    EXPECT_EQ(dial->currentText(), "Black");
    // "Black" is shown with nothing stored; entry 1 is the light dial.
    emit dial->activated(1);
    EXPECT_EQ(f.defaults.string("braunDial"), "light");
}

TEST(WorldClockSettingsSection, listEditsRewriteTheWholeList)
{
    struct Case
    {
        const char *name;
        QString result;
        QString expected;
    };
    // Four cities in this order: New York, London, Tokyo, Sydney. The positions used in the cases
    // below refer to it.
    const QStringList defaults = WorldClocksFace::defaultIds();
    // The same city twice shows that removal goes by position and not by name, which would take
    // out both.
    const QStringList twice{"Europe/Paris", "Europe/Paris"};
    // The target of a move is counted after the city has been taken out. Moving 0 to 3 leaves
    // London, Tokyo and Sydney, and place 3 is then behind Sydney; counted before, it would be in
    // front of Sydney.
    const Case cases[] = {
        {"removing London keeps the rest in order",
         WorldClockSettingsSection::removed(defaults, 1),
         "America/New_York,Asia/Tokyo,Australia/Sydney"},
        {"a repeated city is removed once",
         WorldClockSettingsSection::removed(twice, 0),
         "Europe/Paris"},
        {"the last city stays",
         WorldClockSettingsSection::removed({"Europe/Paris"}, 0),
         "Europe/Paris"},
        {"moving the first to the end",
         WorldClockSettingsSection::moved(defaults, 0, 3),
         "Europe/London,Asia/Tokyo,Australia/Sydney,America/New_York"},
        {"adding appends",
         WorldClockSettingsSection::added({"Europe/Paris"}, "Asia/Kolkata"),
         "Europe/Paris,Asia/Kolkata"},
        {"an unknown id is not added",
         WorldClockSettingsSection::added({"Europe/Paris"}, "../../etc/passwd"),
         "Europe/Paris"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
}

TEST(WorldClockSettingsSection, sixCitiesReplaceTheSearchWithAMessage)
{
    Fixture f;
    WorldClockSettingsSection section(f.defaults);
    ASSERT_EQ(section.list()->count(), 4) << "the default cities are listed";
    removeButton(section.list(), 1)->click();
    EXPECT_EQ(f.defaults.string(SettingKey::worldCities),
              "America/New_York,Asia/Tokyo,Australia/Sydney");

    section.search()->setText("   ");
    EXPECT_TRUE(section.results().isEmpty()) << "spaces are no query";
    section.search()->setText("a");
    EXPECT_LE(section.results().size(), 8);
    EXPECT_FALSE(section.results().contains("Asia/Tokyo")) << "saved cities are not offered";

    // Three cities are left after the removal, so the message must still be hidden at 3, 4 and 5
    // cities and appears with the sixth.
    for (const char *id : {"Europe/Paris", "Asia/Kolkata", "Europe/Berlin"}) {
        EXPECT_TRUE(section.fullMessage()->isHidden());
        section.choose(id);
        EXPECT_TRUE(section.search()->text().isEmpty()) << "choosing empties the search";
    }
    EXPECT_EQ(section.list()->count(), 6);
    EXPECT_FALSE(section.fullMessage()->isHidden());
    // The section itself is never shown here, so isVisible would be false in any case; isVisibleTo
    // asks whether the field would show along with it.
    EXPECT_FALSE(section.search()->isVisibleTo(&section));

    // Going from six cities to five makes room again, so the search comes back, and it comes back
    // empty.
    removeButton(section.list(), 5)->click();
    EXPECT_TRUE(section.fullMessage()->isHidden());
    EXPECT_TRUE(section.search()->isVisibleTo(&section));
    EXPECT_TRUE(section.search()->text().isEmpty());

    // Written past the section, as another part of the program might do; the list has to follow.
    f.defaults.setString(SettingKey::worldCities, "Europe/Paris");
    ASSERT_EQ(section.list()->count(), 1);
    EXPECT_FALSE(removeButton(section.list(), 0)->isEnabled()) << "one city cannot be removed";
    EXPECT_EQ(removeButton(section.list(), 0)->accessibleName(), "Remove Paris");
}

TEST(WorldClockSettingsSection, fromTheSearchDownReachesTheResultsAndReturnTakesOne)
{
    Fixture f;
    f.defaults.setString(SettingKey::worldCities, "Asia/Tokyo");
    WorldClockSettingsSection section(f.defaults);
    section.show();
    section.activateWindow();
    // Keyboard focus needs an active window. Without one focusWidget can be null, and the key
    // checks below would have nothing to work on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&section));
    QLineEdit *search = section.search();
    search->setFocus();

    // Return takes the first result.
    QTest::keyClicks(search, "Paris");
    ASSERT_FALSE(section.results().isEmpty());
    // Read before Return is pressed, because the choice empties the search and the results with
    // it.
    const QString first = section.results().first();
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(f.defaults.string(SettingKey::worldCities), "Asia/Tokyo," + first);
    EXPECT_TRUE(search->text().isEmpty());

    // Down moves into the results and along them, Up back to the field;
    // Return on a result takes that one, and typing goes on in the field.
    QTest::keyClicks(search, "a");
    QCoreApplication::processEvents(); // the new results show
    ASSERT_GE(section.results().size(), 2);
    const QString second = section.results().at(1);
    QTest::keyClick(search, Qt::Key_Down);
    QWidget *focused = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QPushButton *>(focused));
    QTest::keyClick(focused, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), search);
    // The first Down lands on result 0 and the next on result 1, which is why the button must
    // carry the title of `second`.
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), WorldClockSettingsSection::rowTitle(second));
    QTest::keyClick(button, Qt::Key_Return);
    // Waited for, because the choice need not be stored yet when the key event returns.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return f.defaults.string(SettingKey::worldCities) == "Asia/Tokyo," + first + ',' + second;
    }));
    EXPECT_EQ(QApplication::focusWidget(), search);
}
