/*
 * Checks how a lyrics delay is put into words, and how the look picker and the delay stepper keep
 * in step with a Defaults store in a temporary folder. The widget tests register the settings
 * table before they build the section. From there a control has to write its key, and a stored
 * value has to show in the control.
 */
#include "UI/Settings/NowPlaying/NowPlayingSettings.h"

#include "Core/Faces/Face.h"
#include "Core/Faces/FaceStyle.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "Support/QtPrinters.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(NowPlayingSettings, DelayText)
{
    struct Case
    {
        double seconds;
        const char *text;
    };
    // The second value works out at about 0.0001: not zero, but too small to show, so it must not
    // read "0.00 s later". Otherwise the sign picks the word and the number is printed without it.
    const Case cases[] = {{0, "As the player says"},
                          {0.05 - 0.05 + 1e-4, "As the player says"},
                          {0.25, "0.25 s later"},
                          {-0.5, "0.50 s earlier"},
                          {2, "2.00 s later"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(NowPlayingSettings::delayText(c.seconds), QString::fromUtf8(c.text));
    }
}

TEST(NowPlayingSettings, OffersTheSixLooksAndStoresTheChosenOne)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    registerAll(defaults);
    NowPlayingSettings section(defaults);
    QComboBox *picker = section.lookPicker();
    QStringList titles;
    for (int i = 0; i < picker->count(); ++i)
        titles << picker->itemText(i);
    EXPECT_EQ(titles,
              (QStringList{"Album Cover",
                           "Vinyl",
                           "Compact Disc",
                           "Kinetic Captions",
                           "Lyric Spotlight",
                           "Stardust"}));
    EXPECT_EQ(picker->currentText(), "Album Cover");
    // The picker's first choice comes from the registered default, so the key itself must still be
    // unset.
    EXPECT_EQ(defaults.storedString(styleKey(Face::NowPlaying)), std::nullopt)
        << "showing writes nothing";

    picker->setCurrentIndex(1);
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the test emits
    // it by hand.
    emit picker->activated(1);
    EXPECT_EQ(defaults.storedString(styleKey(Face::NowPlaying)), QStringLiteral("vinyl"));

    defaults.setString(styleKey(Face::NowPlaying), QStringLiteral("disc"));
    EXPECT_EQ(picker->currentText(), "Compact Disc");
}

TEST(NowPlayingSettings, LyricsTimingStepsWithinItsRange)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    registerAll(defaults);
    defaults.setDouble(QStringLiteral("lyricsDelay"), 7.5);
    NowPlayingSettings section(defaults);
    // 7.5 was stored before the section was built, and 2.0 is the top of the range.
    EXPECT_DOUBLE_EQ(section.delayStepper()->value(), 2.0) << "a stored delay is clamped";
    EXPECT_EQ(section.delayLabel()->text(), "2.00 s later");

    section.delayStepper()->setValue(0);
    section.delayStepper()->stepBy(-3);
    // Three steps down from 0 give -0.15, so a step is 0.05. That has no exact binary form, hence
    // the tolerance.
    EXPECT_NEAR(defaults.doubleValue(QStringLiteral("lyricsDelay")), -0.15, 1e-9);
    EXPECT_EQ(section.delayLabel()->text(), "0.15 s earlier");
    section.delayStepper()->stepBy(-100);
    // A hundred more steps would reach -5.15, but the range ends at -1.0.
    EXPECT_DOUBLE_EQ(defaults.doubleValue(QStringLiteral("lyricsDelay")), -1.0);

    for (const QLabel *label : section.findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}
