/*
 * Checks the setting key of each watched source, the lookup from raw name to source, and how a
 * source's switch is read from the stored settings.
 */
#include "Core/Jobs/WatchedSource.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(WatchedSource, keysAndSwitches)
{
    QStringList keys;
    for (WatchedSource source : allWatchedSources) {
        keys.append(SettingKey::watch(source));
        EXPECT_EQ(watchedSourceNamed(rawValue(source)), source);
    }
    // Compares order as well as spelling, so reordering `allWatchedSources` fails here too.
    EXPECT_EQ(keys,
              (QStringList{"watch.terminal",
                           "watch.xcode",
                           "watch.render",
                           "watch.timeMachine",
                           "watch.battery"}));
    EXPECT_FALSE(watchedSourceNamed("downloads"));
    EXPECT_FALSE(watchedSourceNamed("Terminal"));

    // Declared before the defaults, so the folder is destroyed after them.
    QTemporaryDir folder;
    Defaults defaults(folder.path());
    struct Case
    {
        const char *name;
        std::function<void()> store;
        bool on;
    };
    // Only a stored Boolean false turns a source off; the integer 0 is not taken as false. The
    // cases share one set of defaults, and each replaces what the previous one left.
    const Case cases[] = {
        {"absent", [&] { defaults.remove("watch.render"); }, true},
        {"false", [&] { defaults.setBool("watch.render", false); }, false},
        {"true", [&] { defaults.setBool("watch.render", true); }, true},
        {"not a Boolean", [&] { defaults.setInteger("watch.render", 0); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.store();
        EXPECT_EQ(isOn(WatchedSource::Render, defaults), c.on);
    }
}
