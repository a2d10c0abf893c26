/*
 * Checks how stored setting text becomes a mascot place. Each case opens its own fresh settings
 * folder, writes text only if the case has some, and reads the place back; missing, unknown or
 * differently cased text gives BottomTrailing.
 */
#include "Core/Owl/MascotPlace.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(MascotPlace, storedTextReadsAsAPlace)
{
    struct Case
    {
        const char *name;
        std::optional<QString> stored;
        MascotPlace expected;
    };
    const Case cases[] = {
        {"missing", std::nullopt, MascotPlace::BottomTrailing},
        {"off", "off", MascotPlace::Off},
        {"bottom leading", "bottomLeading", MascotPlace::BottomLeading},
        {"bottom trailing", "bottomTrailing", MascotPlace::BottomTrailing},
        {"case matters", "BottomLeading", MascotPlace::BottomTrailing},
        {"unknown", "topLeading", MascotPlace::BottomTrailing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Defaults defaults(dir.path());
        if (c.stored)
            defaults.setString(SettingKey::mascot, *c.stored);
        EXPECT_EQ(mascotPlaceIn(defaults), c.expected);
    }
    // Each listed place must also survive the trip to its raw text and back.
    for (MascotPlace place : allMascotPlaces)
        EXPECT_EQ(mascotPlaceNamed(rawValue(place)), place);
}
