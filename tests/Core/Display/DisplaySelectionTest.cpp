/*
 * Feeds a display picker: read gives the selected value, rows gives the choices offered, and write
 * stores a pick. All three work on two stored keys, displayUUID and displayName, and an empty
 * selection stands for the display with the pointer. A choice that is not connected stays in the
 * list, so opening the picker does not lose it.
 */
#include "Core/Display/DisplaySelection.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "Support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Row = DisplaySelection::Row;
const QString s_pointer = QStringLiteral("The display with the pointer");

// What the two keys hold. A missing uuid means the key was not written at all, while an empty one
// means the pointer was chosen.
struct Stored
{
    std::optional<QString> uuid;
    QString name;
};

} // namespace

TEST(DisplaySelection, offersThePointerEachScreenAndAChoiceThatIsNotConnected)
{
    // Two screens share a name, so their rows get a number from their place in the list: B is
    // second and becomes "Dell (Display 2)".
    const QList<DeskScreen> screens = {{"A", "Studio"}, {"B", "Dell"}, {"C", "Dell"}};
    struct Case
    {
        const char *name;
        Stored stored;
        QString selection;
        QList<Row> extra; // after the pointer and the three screens
    };
    // A stored id wins over the name even when it is empty, which is why "Old" is ignored. Only
    // when the id is unset does the stored name itself become the selection, as with "Projector".
    const Case cases[] = {
        {"nothing stored", {std::nullopt, ""}, "", {}},
        {"a connected screen", {"B", "Dell"}, "B", {}},
        {"empty id is the pointer", {"", "Old"}, "", {}},
        {"gone screen", {"Z", "Projector"}, "Z", {{"Z", "Projector (not connected)"}}},
        {"name stored before ids",
         {std::nullopt, "Projector"},
         "Projector",
         {{"Projector", "Projector (not connected)"}}},
        {"several matched by name",
         {"choose-display", "Dell"},
         "choose-display",
         {{"choose-display", "Dell (choose a display)"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Defaults defaults(dir.path());
        registerAll(defaults);
        if (c.stored.uuid)
            defaults.setString(QStringLiteral("displayUUID"), *c.stored.uuid);
        defaults.setString(QStringLiteral("displayName"), c.stored.name);
        EXPECT_EQ(DisplaySelection::read(defaults), c.selection);
        // The whole list is compared, so the order is fixed too: the pointer, the screens as
        // connected, then the choice that is not connected.
        const QList<Row> expected = QList<Row>{{"", s_pointer},
                                               {"A", "Studio"},
                                               {"B", "Dell (Display 2)"},
                                               {"C", "Dell (Display 3)"}}
                                    + c.extra;
        EXPECT_EQ(DisplaySelection::rows(defaults, screens), expected);
    }
}

TEST(DisplaySelection, writingKeepsTheRememberedDisplay)
{
    const QList<DeskScreen> screens = {{"A", "Studio"}};
    struct Case
    {
        const char *name;
        Stored stored;
        QString pick;
        Stored after;
    };
    // A connected pick stores its id and its name, and the pointer empties both. Any other pick
    // has no screen to take a name from, so it goes into displayUUID and the stored name stays;
    // that is how "choose-display" can still be shown with "Dell".
    const Case cases[] = {
        {"a connected screen", {std::nullopt, ""}, "A", {"A", "Studio"}},
        {"the pointer clears both", {"A", "Studio"}, "", {"", ""}},
        {"re-picking a gone screen changes nothing", {"Z", "Projector"}, "Z", {"Z", "Projector"}},
        {"re-picking an old name keeps it unmigrated",
         {std::nullopt, "Projector"},
         "Projector",
         {"Projector", "Projector"}},
        {"re-picking choose-display keeps the name",
         {"choose-display", "Dell"},
         "choose-display",
         {"choose-display", "Dell"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Defaults defaults(dir.path());
        registerAll(defaults);
        if (c.stored.uuid)
            defaults.setString(QStringLiteral("displayUUID"), *c.stored.uuid);
        defaults.setString(QStringLiteral("displayName"), c.stored.name);
        DisplaySelection::write(defaults, screens, c.pick);
        // storedString can tell an unset key from an empty one, which matters for the id.
        EXPECT_EQ(defaults.storedString(QStringLiteral("displayUUID")), c.after.uuid);
        EXPECT_EQ(defaults.string(QStringLiteral("displayName")), c.after.name);
    }
}
