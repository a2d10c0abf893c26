/*
 * Checks whether a sound may play and how loudly, from the stored settings, the night flag and a
 * call test passed in as a function. The stored names and registered defaults come first, since
 * the rule falls back on them when a value is missing or has the wrong type. Each case gets its
 * own temporary store, so no setting carries over to the next.
 */
#include "Core/Sound/FoleyRule.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FoleySound, storedNamesAndDefaults)
{
    QStringList names;
    for (FoleySound sound : allFoleySounds) {
        names.append(rawValue(sound));
        // The name must lead back to the same sound, as it is also part of the sound's settings
        // key.
        EXPECT_EQ(foleySound(rawValue(sound)), sound);
    }
    EXPECT_EQ(names,
              QStringList({"done", "needsYou", "failed", "tick", "swipe", "eyeBreak", "clear"}));
    // Names are matched with case, and an unknown one gives nullopt, not some default sound.
    EXPECT_EQ(foleySound("Done"), std::nullopt);
    EXPECT_EQ(foleySound(""), std::nullopt);
    EXPECT_EQ(SettingKey::sound(FoleySound::needsYou), "sound.needsYou");
    EXPECT_FALSE(onByDefault(FoleySound::tick));
    EXPECT_FALSE(onByDefault(FoleySound::swipe));
    EXPECT_TRUE(onByDefault(FoleySound::eyeBreak));
}

TEST(FoleyRule, registeredDefaults)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    // The keys are spelled out here, so a changed key name shows up as a failure.
    EXPECT_TRUE(defaults.boolValue("chime"));
    EXPECT_DOUBLE_EQ(defaults.doubleValue("soundVolume"), 0.8);
    EXPECT_TRUE(defaults.boolValue("muteDuringCalls"));
    EXPECT_TRUE(defaults.boolValue("swipeHaptics"));
    for (FoleySound sound : allFoleySounds) {
        SCOPED_TRACE(rawValue(sound).toStdString());
        EXPECT_EQ(defaults.boolValue(SettingKey::sound(sound)), onByDefault(sound));
    }
}

TEST(FoleyRule, allowsFollowsTheUserRulesInOrder)
{
    struct Case
    {
        const char *name;
        QVariantMap stored;
        FoleySound sound = FoleySound::done;
        bool night = false;
        bool inCall = false;
        bool expected = true;
        // Whether the rule gets as far as asking about a call. It is a separate field because a
        // refusal alone does not tell which check gave it.
        bool callTestRuns = true;
    };
    // Each case names only what differs from a permitted sound by day, outside a call. The call
    // test comes last: when the switches, night or volume already refuse, it is not run.
    const Case cases[] = {
        {.name = "a sound on by default plays with nothing stored"},
        {.name = "tick is off until its key is set",
         .sound = FoleySound::tick,
         .expected = false,
         .callTestRuns = false},
        {.name = "swipe is off until its key is set",
         .sound = FoleySound::swipe,
         .expected = false,
         .callTestRuns = false},
        {.name = "swipe plays once switched on",
         .stored = {{"sound.swipe", true}},
         .sound = FoleySound::swipe},
        {.name = "its own switch off refuses",
         .stored = {{"sound.done", false}},
         .expected = false,
         .callTestRuns = false},
        {.name = "the master switch off refuses",
         .stored = {{"chime", false}},
         .sound = FoleySound::clear,
         .expected = false,
         .callTestRuns = false},
        {.name = "night refuses", .night = true, .expected = false, .callTestRuns = false},
        {.name = "volume 0 refuses",
         .stored = {{"soundVolume", 0.0}},
         .expected = false,
         .callTestRuns = false},
        {.name = "a negative volume refuses",
         .stored = {{"soundVolume", -0.5}},
         .expected = false,
         .callTestRuns = false},
        {.name = "a call refuses", .sound = FoleySound::needsYou, .inCall = true, .expected = false},
        {.name = "without muting during calls a call is never asked about",
         .stored = {{"muteDuringCalls", false}},
         .inCall = true,
         .callTestRuns = false},
        {.name = "a wrongly typed master switch reads as on", .stored = {{"chime", "no"}}},
        {.name = "a wrongly typed sound switch reads as its default",
         .stored = {{"sound.tick", "yes"}},
         .sound = FoleySound::tick,
         .expected = false,
         .callTestRuns = false},
        {.name = "a wrongly typed volume reads as 0.8", .stored = {{"soundVolume", "0"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Defaults defaults(dir.path());
        // The variant's type picks the setter, so the string values are stored with the wrong type
        // on purpose. The text "0" under soundVolume is therefore not a volume of 0: it reads as
        // 0.8 and the sound plays.
        for (auto it = c.stored.cbegin(); it != c.stored.cend(); ++it) {
            if (it->typeId() == QMetaType::Bool)
                defaults.setBool(it.key(), it->toBool());
            else if (it->typeId() == QMetaType::Double)
                defaults.setDouble(it.key(), it->toDouble());
            else
                defaults.setString(it.key(), it->toString());
        }
        int asked = 0;
        const bool allowed = FoleyRule::allows(defaults, c.sound, c.night, [&] {
            ++asked;
            return c.inCall;
        });
        EXPECT_EQ(allowed, c.expected);
        // The count shows that the call test runs exactly once when it is reached, and not at all
        // when an earlier check refuses or muting during calls is off.
        EXPECT_EQ(asked, c.callTestRuns ? 1 : 0);
    }
}

TEST(FoleyRule, volumeStaysInRange)
{
    struct Case
    {
        const char *name;
        // nullopt leaves the key unset, so the registered default is read.
        std::optional<double> stored;
        double expected;
    };
    // The stored number is limited to 0 through 1 when it is read: 4.0 becomes 1.0, -1.0 becomes
    // 0.0, and 0.3 passes unchanged.
    const Case cases[] = {
        {"missing reads as 0.8", std::nullopt, 0.8},
        {"a set volume", 0.3, 0.3},
        {"above 1 plays at full volume", 4.0, 1.0},
        {"below 0 is silent", -1.0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Defaults defaults(dir.path());
        if (c.stored)
            defaults.setDouble("soundVolume", *c.stored);
        EXPECT_DOUBLE_EQ(FoleyRule::volume(defaults), c.expected);
    }
}
