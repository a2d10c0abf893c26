/*
 * Checks the settings pages for the note, timers and photos faces, and that their slots are filled
 * in the standard sections. Each test builds a page on fresh defaults and goes both ways: an edit
 * in the page must reach the defaults, and a change in the defaults must show in the page. The
 * timer test adds a running store on the same defaults, so a choice made in the page changes its
 * plan.
 */
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Settings/SettingsTable.h"
#include "Core/Timers/TimerStore.h"
#include "Support/ManualClock.h"
#include "UI/Settings/Note/NoteSettings.h"
#include "UI/Settings/Photos/PhotosSettings.h"
#include "UI/Settings/SettingsSections.h"
#include "UI/Settings/Timers/TimersSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

struct Settings
{
    // The body runs after the members are built, so the defaults exist here although they are
    // declared further down.
    Settings() { registerAll(defaults); }
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
};

TEST(FaceSettingsPages, TheFacesSlotsAreFilled)
{
    const SettingsSections sections = SettingsSections::standard();
    for (SettingsSlot slot : {SettingsSlot::Timers, SettingsSlot::Photos, SettingsSlot::Note})
        EXPECT_TRUE(sections.isFilled(slot));
}

TEST(FaceSettingsPages, NoteIsStoredAsTypedAndThePromptNever)
{
    Settings s;
    NoteSettings page(s.defaults);
    EXPECT_EQ(page.message()->placeholderText(), u"Back at 3pm"_qs);
    EXPECT_TRUE(page.message()->toPlainText().isEmpty());
    page.message()->setPlainText(u"  Lunch\nback at 2 "_qs);
    // Nothing is trimmed: the leading and trailing spaces and the line break are part of the note.
    EXPECT_EQ(s.defaults.string(u"note"_qs), u"  Lunch\nback at 2 "_qs);
    s.defaults.setString(u"note"_qs, u"Gone"_qs);
    EXPECT_EQ(page.message()->toPlainText(), u"Gone"_qs);
}

TEST(FaceSettingsPages, ALongerLongBreakRetimesARunningPomodoro)
{
    Settings s;
    const QDateTime t0(QDate(2024, 3, 1), QTime(12, 0), QTimeZone::utc());
    ManualClock clock(t0);
    s.defaults.setData(u"timer"_qs, R"({"mode":"pomodoro","minutes":5,"banked":0})");
    TimerStore store(s.defaults, clock, [] { return std::chrono::nanoseconds(0); });
    store.start();
    clock.advance((6900 + 600) * 1000LL); // ten minutes into the long break
    TimersSettings page(s.defaults);
    EXPECT_EQ(page.longRest()->currentData().toInt(), 15);
    // The entry is found by its minutes, so the test does not depend on the order of the choices.
    const int thirty = page.longRest()->findData(30);
    page.longRest()->setCurrentIndex(thirty);
    emit page.longRest()->activated(thirty);
    EXPECT_EQ(s.defaults.integer(u"pomodoroLongBreak"_qs), 30);
    // The long break begins at 6900 s and 600 s of it have passed. Of 15 minutes 5 would be left;
    // of 30 there are 20, without restarting the break.
    EXPECT_EQ(store.run().time(clock.now(), store.plan()), u"20:00"_qs);

    // A stored length outside the choices is still used, and shown as stored.
    s.defaults.setInteger(u"pomodoroFocus"_qs, 40);
    EXPECT_EQ(page.focus()->currentText(), u"40 min"_qs);
    EXPECT_EQ(store.plan().focus, 40);
}

TEST(FaceSettingsPages, PhotosRowsFollowTheSource)
{
    Settings s;
    PhotosSettings page(s.defaults);
    EXPECT_FALSE(page.folderRowShown());
    EXPECT_FALSE(page.albumRowShown());
    EXPECT_EQ(page.interval()->currentData().toInt(), 30);

    s.defaults.setString(u"photosSource"_qs, u"folder"_qs);
    EXPECT_TRUE(page.folderRowShown());
    EXPECT_EQ(page.folderName()->text(), u"None"_qs);
    s.defaults.setString(u"photosFolder"_qs, u"/home/me/Pictures/Trips"_qs);
    // The row shows just the last folder of the path, and the tooltip holds all of it.
    EXPECT_EQ(page.folderName()->text(), u"Trips"_qs);
    EXPECT_EQ(page.folderName()->toolTip(), u"/home/me/Pictures/Trips"_qs);

    s.defaults.setString(u"photosSource"_qs, u"album"_qs);
    EXPECT_FALSE(page.folderRowShown());
    EXPECT_TRUE(page.albumRowShown());
    EXPECT_EQ(page.album()->itemText(0), u"Choose…"_qs);
    // Switching back finds the folder unchanged.
    s.defaults.setString(u"photosSource"_qs, u"folder"_qs);
    EXPECT_EQ(page.folderName()->text(), u"Trips"_qs);
}

} // namespace
