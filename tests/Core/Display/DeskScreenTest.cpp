/*
 * Gives screens lasting ids, carries a choice stored by name over to an id, and picks the screen
 * to use from a layout. The stored displayUUID decides first; when it matches no connected screen,
 * the pointer's screen is taken, then the main one. The last test changes one store and one layout
 * step by step, so its checks depend on their order.
 */
#include "Core/Display/DeskScreen.h"
#include "Core/Settings/Defaults.h"
#include "Support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(DeskScreen, stableIDIsAnUpperCaseUUIDOfTheMonitorElseTheConnector)
{
    // The connector only counts when the monitor tells nothing about itself, so moving the cable
    // to another port keeps the id. The length 36 is that of a UUID with hyphens and without
    // braces.
    const QString id = DeskScreen::stableID("DEL", "U2720Q", "ABC123", "DP-1");
    EXPECT_EQ(id, id.toUpper());
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, DeskScreen::stableID("DEL", "U2720Q", "ABC123", "HDMI-2"))
        << "same monitor, other port";
    EXPECT_NE(id, DeskScreen::stableID("DEL", "U2720Q", "ABC124", "DP-1"));
    // The connector's name is used as it is, without being turned into a UUID or upper case.
    EXPECT_EQ(DeskScreen::stableID("", "", "", "Virtual-1"), "Virtual-1");
}

TEST(DeskScreen, migrationFromTheNameHappensOnce)
{
    struct Case
    {
        const char *name;
        std::optional<QString> storedUUID;
        QString storedName;
        std::optional<QString> expected;
    };
    const QList<DeskScreen> connected{{"A", "Studio"}, {"B", "Twin"}, {"C", "Twin"}};
    // A stored id, even an empty one, counts as a choice already made and stops the migration. A
    // name shared by two screens becomes "choose-display", since picking either would be a guess;
    // a name that matches none leaves the id unset.
    const Case cases[] = {
        {"one match", std::nullopt, "Studio", QString("A")},
        {"two matches", std::nullopt, "Twin", QString("choose-display")},
        {"no match", std::nullopt, "Gone", std::nullopt},
        {"already chosen", QString("B"), "Studio", QString("B")},
        {"even an empty choice stays", QString(""), "Studio", QString("")},
        {"no name", std::nullopt, "", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Defaults defaults(dir.path());
        // Written only when the case has an id, because an unset key and an empty string must lead
        // to different results.
        if (c.storedUUID)
            defaults.setString("displayUUID", *c.storedUUID);
        defaults.setString("displayName", c.storedName);
        DeskScreen::migrateSelection(defaults, connected);
        EXPECT_EQ(defaults.storedString("displayUUID"), c.expected);
    }
}

TEST(DeskScreen, targetAndPermanentScreens)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    ScreenLayout layout;
    // The screens lie side by side: Studio starts at x = 1440, so the pointer at (2000, 500) is on
    // index 1, while (-50, -50) is on neither.
    layout.screens = {{{"A", "Laptop"}, QRect(0, 0, 1440, 900)},
                      {{"B", "Studio"}, QRect(1440, 0, 2560, 1440)}};
    layout.primary = 0;
    layout.pointer = QPoint(2000, 500);

    EXPECT_EQ(layout.chosen(defaults), std::nullopt);
    EXPECT_EQ(layout.target(defaults), 1) << "the pointer's screen";
    layout.pointer = QPoint(-50, -50);
    EXPECT_EQ(layout.target(defaults), 0) << "in no screen: the main screen";

    defaults.setString("displayUUID", "choose-display");
    EXPECT_EQ(layout.target(defaults), 0) << "an ambiguous choice matches nothing";

    defaults.setString("displayUUID", "B");
    EXPECT_EQ(layout.target(defaults), 1);
    EXPECT_EQ(layout.permanent(defaults), std::nullopt) << "permanent display is off";
    defaults.setBool("permanentDisplay", true);
    EXPECT_EQ(layout.permanent(defaults), 1);

    // Studio moves to index 0 and is still the chosen screen, yet it may not be taken permanently
    // when no other is left.
    layout.screens.removeFirst();
    EXPECT_EQ(layout.permanent(defaults), std::nullopt) << "never the only screen";

    layout.screens = {{{"A", "Laptop"}, QRect(0, 0, 1440, 900)}};
    layout.pointer = QPoint(100, 100);
    EXPECT_EQ(layout.target(defaults), 0) << "the chosen screen is unplugged: follow the pointer";
    // With no screens there is no valid index, so even the fallback to the main screen gives
    // nothing.
    EXPECT_EQ(ScreenLayout{}.target(defaults), std::nullopt);
}
