/*
 * Covers the day chips' arithmetic on digit strings, then the break and lock settings built over a
 * temporary store of defaults. Widgets are found by section title, type or accessible name, so
 * renaming a section or reordering its controls affects these tests. Checks run both ways: a
 * stored value must appear in its control, and a changed control must write its key. Merely
 * building a page must leave the stored values alone.
 */
#include "UI/Settings/Breaks/BreaksSettingsPage.h"
#include "Core/Breaks/BreakSettings.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "UI/Settings/Breaks/BreakOverview.h"
#include "UI/Settings/Breaks/DayChips.h"
#include "UI/Settings/Breaks/LockSettingsSection.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimeEdit>

#include <gtest/gtest.h>

// Days are numbered from 1 for Sunday to 7 for Saturday. The order starts at the given first day
// and wraps after 7, so a start of 2 ends with 1.
TEST(DayChips, orderAndToggle)
{
    EXPECT_EQ(DayChips::order(2), (QList<int>{2, 3, 4, 5, 6, 7, 1}));
    EXPECT_EQ(DayChips::order(1), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(DayChips::order(7), (QList<int>{7, 1, 2, 3, 4, 5, 6}));
    struct Case
    {
        const char *name;
        QString digits;
        int weekday;
        QString after;
    };
    // The result is rebuilt from the digits in ascending order: "x6y2" keeps 6 and 2, gains 4 and
    // becomes "246". Removing the only day would leave none, so "3" stays.
    const Case cases[] = {
        {"adding Sunday", "23456", 1, "123456"},
        {"removing Friday", "23456", 6, "2345"},
        {"the last day stays", "3", 3, "3"},
        {"letters are rewritten", "x6y2", 4, "246"},
        {"no digit: Tuesday alone", "abc", 3, "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DayChips::toggled(c.digits, c.weekday), c.after);
    }
}

class BreaksPage : public ::testing::Test
{
protected:
    BreaksPage() { registerAll(defaults); }
    // Declared before the defaults, which take its path when they are constructed and must be gone
    // before the directory is removed.
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
};

TEST_F(BreaksPage, freshInstallShowsTheDefaultsAndDisablesWhatBreaksOffDisables)
{
    BreaksSettingsPage page(defaults);
    // value(0) yields null when the section has no drop-down, so the assertion below fails cleanly
    // instead of indexing an empty list.
    const auto *every = page.section("Eye breaks")->findChildren<QComboBox *>().value(0);
    ASSERT_TRUE(every);
    EXPECT_EQ(every->currentText(), "20 min");
    EXPECT_FALSE(every->isEnabled());
    EXPECT_FALSE(page.section("Stretch breaks")->isEnabled());
    EXPECT_FALSE(page.section("Skipping and waiting")->isEnabled());
    EXPECT_FALSE(page.section("Office hours")->isEnabled());
    // The break itself can be set up and tried while breaks are off.
    EXPECT_TRUE(page.section("The break")->isEnabled());
    EXPECT_TRUE(page.overview()->tryButton()->isEnabled());
    const auto times = page.section("Office hours")->findChildren<QTimeEdit *>();
    ASSERT_EQ(times.size(), 2);
    EXPECT_EQ(times[0]->time(), QTime(9, 0));
    EXPECT_EQ(times[1]->time(), QTime(18, 0));
    EXPECT_EQ(page.section("The break")->findChild<QLineEdit *>()->text(), "");

    // The page is already built, so this checks that it follows a change in the defaults.
    defaults.setBool(BreakSettings::On, true);
    EXPECT_TRUE(every->isEnabled());
    EXPECT_TRUE(page.section("Office hours")->isEnabled());
    // Office hours off: only the days and times are off.
    EXPECT_FALSE(page.dayChips()->isEnabled());
    EXPECT_FALSE(times[0]->isEnabled());
    defaults.setBool(BreakSettings::OfficeHours, true);
    EXPECT_TRUE(page.dayChips()->isEnabled());
    if (qEnvironmentVariableIsSet("VELMARCH_SAVE_RENDERS")) {
        page.resize(640, 1400);
        page.show();
        page.grab().save(QStringLiteral("/tmp/breakspage.png"));
    }
}

TEST_F(BreaksPage, controlsWriteTheirKeysAndKeepOffChoiceValues)
{
    defaults.setInteger(BreakSettings::Every, 22);
    BreaksSettingsPage page(defaults);
    auto *every = page.section("Eye breaks")->findChildren<QComboBox *>().value(0);
    EXPECT_EQ(every->currentText(), "22 min");
    // An unlisted value joins the list in numeric order: three choices come before 22, the last of
    // them 20.
    EXPECT_EQ(every->currentIndex(), 3) << "between 20 and 25";
    EXPECT_EQ(defaults.integer(BreakSettings::Every), 22);

    const auto times = page.section("Office hours")->findChildren<QTimeEdit *>();
    times[0]->setTime(QTime(0, 0));
    EXPECT_EQ(defaults.integer(BreakSettings::OfficeStart), 0);
    times[1]->setTime(QTime(23, 59));
    // Minutes since midnight again: 23 × 60 + 59 = 1439.
    EXPECT_EQ(defaults.integer(BreakSettings::OfficeEnd), 1439);

    EXPECT_EQ(BreaksSettingsPage::stretchEveryLabel(45), "45 min");
    EXPECT_EQ(BreaksSettingsPage::stretchEveryLabel(60), "1 h");
    // From an hour on, minutes split into hours and a remainder: 90 is 1 h 30 min, while 60 drops
    // the empty remainder.
    EXPECT_EQ(BreaksSettingsPage::stretchEveryLabel(90), "1 h 30 min");
    EXPECT_EQ(BreakOverview::streakText(0), "0 days");
    EXPECT_EQ(BreakOverview::streakText(1), "1 day");
}

TEST_F(BreaksPage, lockingSection)
{
    LockSettingsSection section(defaults, true);
    EXPECT_EQ(section.returnPicker()->currentText(), "After 5 min on screen");
    EXPECT_EQ(section.afterPicker()->currentText(), "Off");
    EXPECT_FALSE(LockSettingsSection::footer(true).contains("screen saver"));
    EXPECT_TRUE(LockSettingsSection::footer(false).contains("screen saver"));
}

TEST_F(BreaksPage, aStoredValueNoDropDownOffersShowsAsStoredAndIsKept)
{
    struct Case
    {
        const char *name;
        const char *key;
        int stored;
        const char *shown;
    };
    // None of these values is among the offered choices, so each gets a label of its own. The unit
    // wording still follows its picker, and 75 stays in plain minutes.
    const Case cases[] = {
        {"Eye break every", "breakEvery", 1, "1 min"},
        {"Look away for", "breakSeconds", 15, "15 seconds"},
        {"Stretch break every", "stretchEvery", 75, "75 min"},
        {"For", "stretchMinutes", 4, "4 min"},
        {"Lock the computer after", "lockAfterMinutes", 10, "10 min on screen"},
        {"Lock when I come back", "lockOnReturnMinutes", 3, "After 3 min on screen"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        defaults.setInteger(c.key, c.stored);
        // One parent for both pages lets a single search reach every picker, and destroys the
        // pages at the end of each pass.
        QWidget page;
        new BreaksSettingsPage(defaults, &page);
        new LockSettingsSection(defaults, true, &page);
        QComboBox *picker = nullptr;
        for (QComboBox *each : page.findChildren<QComboBox *>())
            if (each->accessibleName() == QString::fromUtf8(c.name))
                picker = each;
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->currentText(), QString::fromUtf8(c.shown));
        // Reads the store after both pages were built, as filling a drop-down could otherwise
        // write back a nearby choice.
        EXPECT_EQ(defaults.storedInteger(c.key), c.stored) << "shown, not rewritten";
    }
}
