/*
 * Checks that the texts shown to the user fit this desktop. The first test runs each text past a
 * pattern of words and glyphs from another platform and compares most of them with their exact
 * wording. The second checks that the look-away distance follows the locale's region, both on its
 * own and inside the sentences that use it.
 */
#include "Core/PlatformTexts.h"
#include "Support/QtPrinters.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

// Another platform's machine, key glyphs, fonts, tools, places and permissions.
static const QRegularExpression s_foreign(
    QStringLiteral("\\bMac\\b|macOS|[⌘⌥⌃⇧]|\\bSF |New York|Xcode|Time Machine|[Tt]rackpad|Help "
                   "Center|System Settings|access is off|Final Cut|Premiere"));

TEST(PlatformTexts, speakOfThisComputerAndItsDesktop)
{
    // A fixed locale, so that the eye break message below says "20 feet" on whatever machine runs
    // the tests.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    struct Case
    {
        const char *name;
        QString text;
        QString expected; // empty: only checked for foreign words
    };
    // Texts with a placeholder are filled in first, so the finished sentence is checked and not
    // the template. An entry with {} still goes through the search for foreign words; the checks
    // after the loop look at key phrases in some of these.
    const Case cases[] = {
        {"welcome watch title",
         PlatformTexts::welcomeWatchTitle,
         "Walk away. See from across the room whether your computer is done."},
        {"welcome try title", PlatformTexts::welcomeTryTitle, "Try it on this computer"},
        {"welcome intro",
         PlatformTexts::welcomeIntro,
         "When you step away, Velmarch turns this screen into a desk display: a big clock, and the "
         "work your computer is doing, such as builds, downloads and Claude Code."},
        {"theme pack footnote", PlatformTexts::themePackFootnote, {}},
        {"battery widget, no battery",
         PlatformTexts::noBatteryBody,
         "This computer runs on power alone."},
        {"batteries widget, own row", PlatformTexts::ownBatteryName, "Computer"},
        {"batteries widget, touchpad row", PlatformTexts::touchpadName, "Touchpad"},
        {"batteries widget, empty",
         PlatformTexts::noBatteriesBody,
         "This computer's and its Bluetooth devices' charge shows here."},
        {"hot key hint", PlatformTexts::hotKeyHint, {}},
        {"render note", PlatformTexts::renderNote, "Blender and HandBrake"},
        {"no calendars", PlatformTexts::noCalendars, "No calendars found"},
        {"settings, no calendars", PlatformTexts::noneFound, "None found"},
        {"where calendars come from",
         PlatformTexts::calendarsOff,
         "Add one in GNOME Calendar, To Do or Online Accounts, or put .ics files in "
         "~/.local/share/com.velmarch.Velmarch/calendars."},
        {"welcome calendar note", PlatformTexts::welcomeCalendarNote, {}},
        {"no Downloads folder",
         PlatformTexts::downloadsMissing.arg("/home/ada/Downloads"),
         "There is no Downloads folder at /home/ada/Downloads. Make one, then click Check Again."},
        {"welcome, no Downloads folder",
         PlatformTexts::welcomeDownloadsMissing.arg("/home/ada/Downloads"),
         {}},
        {"about link", PlatformTexts::readmeLink, "Read Me"},
        {"welcome breaks", PlatformTexts::welcomeBreaksFootnote(us), {}},
        {"eye break footnote", PlatformTexts::eyeBreakFootnote(us), {}},
        {"eye break message",
         PlatformTexts::eyeBreakMessage(us),
         "Look at something 20 feet away and let your eyes go soft. I'll watch your desk."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The pattern matches case and, for Mac, whole words only, so a word such as "Macro" would
        // pass. The text is printed on failure because the match alone doesn't tell which word was
        // found.
        EXPECT_FALSE(s_foreign.match(c.text).hasMatch()) << c.text.toStdString();
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(c.text, c.expected);
        }
    }
    EXPECT_TRUE(PlatformTexts::hotKeyHint.startsWith("Hold Ctrl, Alt or Super and press a key."));
    EXPECT_FALSE(PlatformTexts::welcomeIntro.contains("backups")) << "no backup tool is watched";
    // The same folder is named in the calendarsOff text above, so both have to change together if
    // the path does.
    EXPECT_TRUE(PlatformTexts::welcomeCalendarNote.contains(
        "~/.local/share/com.velmarch.Velmarch/calendars"));
}

TEST(PlatformTexts, distancesFollowTheRegionsMeasure)
{
    struct Case
    {
        QLocale locale;
        QString distance;
    };
    // Three English locales show that the region decides and not the language: the United States
    // and the United Kingdom get feet, Australia gets metres. The C locale has no region of its
    // own and falls to metres.
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "20 feet"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "20 feet"},
        {QLocale(QLocale::German, QLocale::Germany), "6 metres"},
        {QLocale(QLocale::English, QLocale::Australia), "6 metres"},
        {QLocale::c(), "6 metres"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(PlatformTexts::lookAwayDistance(c.locale), c.distance);
        // All three sentences build in the distance, so each is checked for each locale.
        for (const QString &text : {PlatformTexts::eyeBreakMessage(c.locale),
                                    PlatformTexts::eyeBreakFootnote(c.locale),
                                    PlatformTexts::welcomeBreaksFootnote(c.locale)}) {
            // The distance has to stand directly before "away", as in "6 metres away". A bare
            // search for the distance would also accept it in the wrong place.
            EXPECT_TRUE(text.contains(c.distance + " away")) << text.toStdString();
            // A leftover %1 would mean that a placeholder was never filled.
            EXPECT_FALSE(text.contains("%1"));
        }
    }
}
