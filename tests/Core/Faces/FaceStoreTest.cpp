/*
 * Exercises the store that holds the enabled faces, the index of the one shown and the look of
 * each face that has looks. The tests write names into a temporary Defaults, build the store on
 * it, then step, jump, cycle or reload. They check the store's state and often what it wrote back:
 * stepping remembers the face, jumping with show does not. The signal spies are attached after the
 * store is built, so they count later changes only.
 */
#include "Core/Faces/FaceStore.h"
#include "Core/Settings/Defaults.h"
#include "FacePrinters.h"
#include "Support/QtPrinters.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using F = Face;

// The folder must be declared before the defaults: members are built in this order and the second
// needs the path of the first. Destruction runs the other way, so the folder outlasts the
// defaults.
struct Fixture
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
};

// A stored order keeps the default faces from joining the on-set.
void switchOn(Defaults &defaults, const QStringList &on)
{
    QStringList order;
    for (Face face : allFaces())
        order.append(storedName(face));
    defaults.setStringList("faceOrder", order);
    defaults.setStringList("facesOn", on);
}

} // namespace

TEST(FaceStore, startsAtTheRememberedEnabledFace)
{
    struct Case
    {
        const char *name;
        std::optional<QString> current;
        int expectedIndex;
    };
    // The index counts within the six faces on by default: Away 0, DigitalClock 1, AnalogClock 2,
    // WorldClocks 3, Timers 4, Board1 5. "deck2" is a real face that is off, and it falls back to
    // 0 just as an unknown name does.
    const Case cases[] = {
        {"nothing stored", std::nullopt, 0},
        {"enabled face", "timers", 4},
        {"board stored as deck", "deck1", 5},
        {"board switched off", "deck2", 0},
        {"unknown name", "clock", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.current)
            f.defaults.setString("currentFace", *c.current);
        FaceStore store(f.defaults);
        EXPECT_EQ(store.index(), c.expectedIndex);
        EXPECT_EQ(store.faces().size(), 6);
        EXPECT_EQ(store.styles().size(), 5) << "one look per face that offers looks";
        EXPECT_EQ(store.styleStep(), 1);
    }
}

TEST(FaceStore, moveStopsAtBothEnds)
{
    Fixture f;
    FaceStore store(f.defaults);
    QSignalSpy changed(&store, &FaceStore::changed);

    EXPECT_FALSE(store.move(-1));
    EXPECT_FALSE(f.defaults.contains("currentFace"));
    EXPECT_TRUE(store.move(1));
    EXPECT_EQ(f.defaults.string("currentFace"), "digitalClock");
    // From index 1 four steps reach 5, the last face. The two moves after it, one past the end and
    // one of 0, return false and send no signal.
    EXPECT_TRUE(store.move(4));
    EXPECT_EQ(store.currentFace(), F::Board1);
    EXPECT_EQ(f.defaults.string("currentFace"), "deck1");
    EXPECT_FALSE(store.move(1));
    EXPECT_FALSE(store.move(0));
    EXPECT_EQ(changed.count(), 2);
}

TEST(FaceStore, cycleStyleWrapsAndRemembersTheDirection)
{
    Fixture f;
    f.defaults.setString("currentFace", "digitalClock");
    // Float is the digital clock's last look, so the step forward wraps to its first, Digital.
    f.defaults.setString("style.digitalClock", "float");
    FaceStore store(f.defaults);

    EXPECT_TRUE(store.cycleStyle(1));
    EXPECT_EQ(store.styles().value(F::DigitalClock), FaceStyle::Digital);
    EXPECT_EQ(f.defaults.string("style.digitalClock"), "digital");

    // A look chosen in settings meanwhile is where the next step starts.
    f.defaults.setString("style.digitalClock", "swiss");
    // Stepping back from swiss gives glass; a step back from the store's earlier Digital would
    // have wrapped to Float.
    EXPECT_TRUE(store.cycleStyle(-1));
    EXPECT_EQ(store.styleStep(), -1);
    EXPECT_EQ(f.defaults.string("style.digitalClock"), "glass");

    EXPECT_TRUE(store.move(-1));
    EXPECT_EQ(store.currentFace(), F::Away);
    EXPECT_FALSE(store.cycleStyle(1)) << "the away face has no looks";
    // The refused step forward must not overwrite the direction, so it is still -1.
    EXPECT_EQ(store.styleStep(), -1);
}

TEST(FaceStore, reloadFollowsTheDefaults)
{
    Fixture f;
    f.defaults.setString("currentFace", "timers");
    FaceStore store(f.defaults);
    ASSERT_EQ(store.index(), 4);
    QSignalSpy changed(&store, &FaceStore::changed);

    // Switching off the remembered face: the index stays in range.
    switchOn(f.defaults, {"away", "digitalClock"});
    store.reload();
    EXPECT_EQ(store.faces(), (QList<Face>{F::Away, F::DigitalClock}));
    // Index 4 does not fit a list of two, so it drops to the last one, 1, and not back to 0.
    EXPECT_EQ(store.index(), 1);
    EXPECT_EQ(changed.count(), 1);

    store.reload();
    EXPECT_EQ(changed.count(), 1) << "nothing changed, nobody told";

    // The remembered face comes back on: the display goes back to it.
    switchOn(f.defaults, {"away", "digitalClock", "timers"});
    store.reload();
    EXPECT_EQ(store.currentFace(), F::Timers);

    // The face list is the same: a changed "currentFace" alone moves nothing.
    f.defaults.setString("currentFace", "away");
    // Unlike the current face, a changed look is taken over by reload even when the face list
    // stays the same.
    f.defaults.setString("style.worldClocks", "map");
    store.reload();
    EXPECT_EQ(store.currentFace(), F::Timers);
    EXPECT_EQ(store.styles().value(F::WorldClocks), FaceStyle::Map);

    // Without anyone calling reload: the store watches the defaults itself.
    switchOn(f.defaults, {"note"});
    // Handling the pending events lets the store's own watch act before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(store.faces(), QList<Face>{F::Note});
}

TEST(FaceStore, showJumpsWithoutRemembering)
{
    Fixture f;
    // With nothing remembered the store starts at index 0, which is Timers here, so showing Note
    // is a real change.
    switchOn(f.defaults, {"timers", "note"});
    FaceStore store(f.defaults);
    QSignalSpy changed(&store, &FaceStore::changed);

    store.show(F::Away);
    EXPECT_EQ(changed.count(), 0) << "away is switched off";
    store.show(F::Note);
    EXPECT_EQ(store.currentFace(), F::Note);
    EXPECT_FALSE(f.defaults.contains("currentFace"));
    EXPECT_EQ(changed.count(), 1);
}
