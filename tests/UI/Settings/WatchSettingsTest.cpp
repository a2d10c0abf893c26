/*
 * Tests the section that chooses which sources are watched and how long a terminal command must
 * run to count. WatchSettings is built straight over a store in a temporary folder, without a
 * settings view around it. The tests follow changes both ways, from control to key and from key to
 * control, and also check the threshold's wording and the tint of the switches.
 */
#include "UI/Settings/WatchSettings.h"
#include "Core/Settings/Defaults.h"
#include "Support/QtPrinters.h"
#include "UI/Kit/BrandSwitch.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(WatchSettings, showsEverySourceOnAndThirtySecondsWhenNothingIsStored)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    WatchSettings section(defaults);
    for (WatchedSource source : allWatchedSources) {
        SCOPED_TRACE(rawValue(source).toStdString());
        // Nothing to watch for these on this system: no row at all.
        const bool available = source != WatchedSource::Xcode
                               && source != WatchedSource::TimeMachine;
        // switchFor gives null for a source without a row, so callers going through all sources
        // have to check before using it.
        ASSERT_EQ(section.switchFor(source) != nullptr, available);
        if (available) {
            EXPECT_TRUE(section.switchFor(source)->isChecked());
            EXPECT_TRUE(section.switchFor(source)->isEnabled());
        }
    }
    QStringList texts;
    for (const QLabel *label : section.findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Blender and HandBrake"));
    // A missing switch isn't enough: the names must not turn up in any label of the section
    // either.
    for (const QString &text : texts) {
        EXPECT_FALSE(text.contains("Xcode") || text.contains("Time Machine")
                     || text.contains("Final Cut"))
            << text.toStdString();
    }
    QComboBox *picker = section.thresholdPicker();
    QStringList labels;
    for (int i = 0; i < picker->count(); ++i)
        labels << picker->itemText(i);
    EXPECT_EQ(labels,
              (QStringList{"10 seconds", "30 seconds", "1 minute", "2 minutes", "5 minutes"}));
    EXPECT_EQ(picker->currentText(), "30 seconds");
    EXPECT_TRUE(picker->isEnabled());
    // The picker shows 30 seconds, yet the key has no stored value, so the text comes from the
    // default.
    EXPECT_TRUE(defaults.storedDouble("terminalThreshold") == std::nullopt)
        << "showing writes nothing";

    // Row texts may come from outside translation files: never rich text.
    for (const QLabel *label : section.findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

TEST(WatchSettings, controlsAndKeysMoveTogether)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    WatchSettings section(defaults);
    BrandSwitch *terminal = section.switchFor(WatchedSource::Terminal);
    BrandSwitch *battery = section.switchFor(WatchedSource::Battery);
    QComboBox *picker = section.thresholdPicker();

    battery->click();
    // The first click must store false in full, since the switch starts on with no key behind it.
    EXPECT_EQ(defaults.storedBool("watch.battery"), false);
    battery->click();
    EXPECT_EQ(defaults.storedBool("watch.battery"), true);

    // Switching terminal commands off disables the picker and keeps its value.
    picker->setCurrentIndex(2);
    // setCurrentIndex alone doesn't count as a user's choice, so activated is sent too. Index 2 is
    // "1 minute", stored as 60 seconds.
    emit picker->activated(2);
    EXPECT_EQ(defaults.storedDouble("terminalThreshold"), 60);
    terminal->click();
    EXPECT_EQ(defaults.storedBool("watch.terminal"), false);
    EXPECT_FALSE(picker->isEnabled());
    EXPECT_EQ(picker->currentText(), "1 minute");
    terminal->click();
    EXPECT_TRUE(picker->isEnabled());

    // A change made elsewhere (another window, another process) moves the controls.
    defaults.setBool("watch.render", false);
    EXPECT_FALSE(section.switchFor(WatchedSource::Render)->isChecked());
    // The picker depends on the key and not on the click: a change in the store disables it just
    // as the switch did above.
    defaults.setBool("watch.terminal", false);
    EXPECT_FALSE(terminal->isChecked());
    EXPECT_FALSE(picker->isEnabled());
    defaults.setDouble("terminalThreshold", 300);
    EXPECT_EQ(picker->currentText(), "5 minutes");
    // A number the picker does not offer shows as stored; the poller still uses it.
    defaults.setDouble("terminalThreshold", 45);
    EXPECT_EQ(picker->currentText(), "45 seconds");
    // The regular list has 30 seconds at index 1 and 1 minute at index 2, so 45 is slipped in at 2
    // and moves the minute up by one.
    EXPECT_EQ(picker->currentIndex(), 2) << "between 30 seconds and 1 minute";
    EXPECT_EQ(defaults.storedDouble("terminalThreshold"), 45);
}

TEST(WatchSettings, thresholdLabels)
{
    struct Case
    {
        int seconds;
        QString label;
    };
    // Below 60 the label counts seconds, and from 60 on whole minutes with the rest dropped: 150 /
    // 60 gives 2, so it reads "2 minutes". Exactly 60 takes the singular.
    const Case cases[] = {{10, "10 seconds"},
                          {59, "59 seconds"},
                          {60, "1 minute"},
                          {120, "2 minutes"},
                          {300, "5 minutes"},
                          {150, "2 minutes"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(WatchSettings::thresholdLabel(c.seconds), c.label);
    }
}

TEST(WatchSettings, switchesAreTintedForTheWindowPalette)
{
    struct Case
    {
        const char *name;
        QColor window;
        ColorScheme scheme;
    };
    const Case cases[] = {
        {"light window, navy switches", QColor(240, 240, 240), ColorScheme::Light},
        {"dark window, yellow switches", QColor(30, 30, 30), ColorScheme::Dark},
    };
    // The palette belongs to the whole application, so it is kept here and put back at the end for
    // the tests that follow.
    const QPalette before = QApplication::palette();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the original palette, so only the window colour differs between
        // them.
        QPalette palette = before;
        palette.setColor(QPalette::Window, c.window);
        QApplication::setPalette(palette);
        QTemporaryDir dir;
        Defaults defaults(dir.path());
        // Built after the palette is set, so the switches get their scheme from it at the start; a
        // later palette change isn't covered here.
        WatchSettings section(defaults);
        for (WatchedSource source : allWatchedSources) {
            // Sources without a row have no switch and are passed over.
            if (BrandSwitch *toggle = section.switchFor(source)) {
                EXPECT_EQ(toggle->colorScheme(), c.scheme);
            }
        }
    }
    QApplication::setPalette(before);
}
