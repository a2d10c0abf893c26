/*
 * Reads the clock settings back from a Defaults store and turns a typeface and a text role into a
 * QFont. The store sits in a temporary folder and passes through three states in turn: nothing
 * stored, known names, then unknown names. Each state builds on the one before, so the order of
 * the writes matters.
 */
#include "Core/Clocks/ClockOptions.h"
#include "Core/Clocks/BraunDial.h"
#include "Core/Clocks/ClockFont.h"
#include "Core/Settings/Defaults.h"
#include "Support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ClockOptions, readFromTheDefaults)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    EXPECT_EQ(ClockOptions::read(defaults), ClockOptions{});
    EXPECT_EQ(braunDial(defaults), BraunDial::Dark);

    defaults.setString("clockHours", "twelve");
    defaults.setBool("clockSeconds", true);
    defaults.setString("clockFont", "lcd");
    defaults.setString("braunDial", "light");
    EXPECT_EQ(ClockOptions::read(defaults),
              (ClockOptions{ClockHours::Twelve, true, ClockFont::Lcd}));
    EXPECT_EQ(braunDial(defaults), BraunDial::Light);

    // Names are matched exactly: "Twelve" with a capital falls back to Auto, "comic" to Rounded
    // and "white" to Dark. clockSeconds is not written again, so its true carries over from the
    // step before.
    defaults.setString("clockHours", "Twelve");
    defaults.setString("clockFont", "comic");
    defaults.setString("braunDial", "white");
    EXPECT_EQ(ClockOptions::read(defaults),
              (ClockOptions{ClockHours::Auto, true, ClockFont::Rounded}));
    EXPECT_EQ(braunDial(defaults), BraunDial::Dark);
    // The label differs from the stored name: this dial is stored as "light" but shown as "White",
    // a word that was refused as a stored value just above.
    EXPECT_EQ(label(BraunDial::Light), "White");
}

TEST(ClockFont, familiesByTypefaceAndRole)
{
    struct Case
    {
        const char *name;
        ClockFont typeface;
        ClockTextRole role;
        QString family;
        // False for the LCD digits, whose font must not come back bold although bold is asked for.
        bool weightApplied;
    };
    const Case cases[] = {
        {"rounded", ClockFont::Rounded, ClockTextRole::Time, "Nunito", true},
        {"standard", ClockFont::Standard, ClockTextRole::Time, "Inter", true},
        {"grotesk", ClockFont::Grotesk, ClockTextRole::Detail, "League Spartan", true},
        {"lcd digits", ClockFont::Lcd, ClockTextRole::Time, "QuorlLCD-Regular", false},
        {"lcd details are mono", ClockFont::Lcd, ClockTextRole::Detail, "DejaVu Sans Mono", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QFont font = clockFont(c.typeface, c.role, 40.4, QFont::Bold);
        EXPECT_EQ(font.families().value(0), c.family);
        EXPECT_EQ(font.pixelSize(), 40);
        EXPECT_EQ(font.weight() == QFont::Bold, c.weightApplied);
    }
    EXPECT_EQ(clockFont(ClockFont::Rounded, ClockTextRole::Time, 10, QFont::Normal).families(),
              (QStringList{"Nunito", "Quicksand"}));
    // A round trip through the stored name must give the same font back, or a saved choice would
    // change on the next read.
    for (ClockFont font : allClockFonts())
        EXPECT_EQ(clockFontFromStoredName(storedName(font)), font);
}
