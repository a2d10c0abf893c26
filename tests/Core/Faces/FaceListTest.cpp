/*
 * Pins how the order of the faces and the set of those switched on are repaired on reading, saved,
 * and edited through the model. The first two tests work on the plain list value, the last two on
 * a model built over a Defaults in a fresh temporary folder. That lets them compare the model's
 * list with what was stored after a step. Two rules run through the cases: a repaired order names
 * each face once, and at least one face stays on.
 */
#include "Core/Faces/FaceList.h"
#include "Core/Faces/FaceListModel.h"
#include "Core/Settings/Defaults.h"
#include "FacePrinters.h"
#include "Support/QtPrinters.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using F = Face;

// Builds an expected order from its two ends: front, then rest, then the faces named in neither,
// in allFaces() order. With front {Timers, Note, Away} and an empty rest, the other twelve faces
// follow those three.
QList<Face> withoutMoved(QList<Face> front, QList<Face> rest)
{
    for (Face face : allFaces()) {
        if (!front.contains(face) && !rest.contains(face))
            rest.append(face);
    }
    return front + rest;
}

} // namespace

TEST(FaceList, repairOnRead)
{
    struct Case
    {
        const char *name;
        std::optional<QStringList> order;
        std::optional<QStringList> on;
        QList<Face> expectedOrder;
        QSet<Face> expectedOn;
    };
    // With every face named here none counts as missing, so no default face joins the on-set and
    // the cases can reach the fallback to Away.
    QStringList fullOrder;
    for (Face face : allFaces())
        fullOrder.append(storedName(face));
    // A face missing from the stored order is appended, and switched on if it is on by default.
    // With "note" and "away" stored, DigitalClock, AnalogClock, WorldClocks, Timers and Board1
    // join Note. Away is a default too but stays off, because the order already names it.
    const Case cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, allFaces(), FaceList::defaultOn()},
        {"unknown names skipped, repeats kept first, missing appended",
         QStringList{"note", "nope", "note", "away"},
         QStringList{"note"},
         {F::Note,
          F::Away,
          F::DigitalClock,
          F::AnalogClock,
          F::WorldClocks,
          F::Calendar,
          F::Weather,
          F::NowPlaying,
          F::Timers,
          F::Photos,
          F::Buddy,
          F::Breaks,
          F::Board1,
          F::Board2,
          F::Board3},
         {F::Note, F::DigitalClock, F::AnalogClock, F::WorldClocks, F::Timers, F::Board1}},
        {"empty on-set becomes away", fullOrder, QStringList{}, allFaces(), {F::Away}},
        {"unknown on-names only become away", fullOrder, QStringList{"x"}, allFaces(), {F::Away}},
        {"missing order switches every default face on",
         std::nullopt,
         QStringList{"note"},
         allFaces(),
         FaceList::defaultOn() + QSet<Face>{F::Note}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FaceList list = FaceList::fromStored(c.order, c.on);
        EXPECT_EQ(list.order, c.expectedOrder);
        EXPECT_EQ(list.on, c.expectedOn);
    }
}

TEST(FaceList, readsSavesAndEnables)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    EXPECT_EQ(FaceList::read(defaults).enabled(),
              (QList<Face>{
                  F::Away, F::DigitalClock, F::AnalogClock, F::WorldClocks, F::Timers, F::Board1}));

    // Taken as a list of one name, this string would put Note first.
    defaults.setString("faceOrder", "note");
    defaults.setStringList("facesOn", {"note"});
    EXPECT_EQ(FaceList::read(defaults).order, allFaces()) << "not a list reads as absent";

    FaceList list;
    list.order = withoutMoved({F::Timers, F::Note, F::Away}, {});
    // A set has no order of its own, so the saved names must follow list.order: timers before
    // away, although allFaces() has Away first.
    list.on = {F::Away, F::Timers};
    list.save(defaults);
    EXPECT_EQ(defaults.stringList("facesOn"), (QStringList{"timers", "away"}))
        << "on-faces are written in the order's order";
    EXPECT_EQ(defaults.stringList("faceOrder").size(), 15);
    EXPECT_EQ(FaceList::read(defaults), list);
    EXPECT_EQ(list.enabled(), (QList<Face>{F::Timers, F::Away}));
}

TEST(FaceListModel, moveTakesABlockToBeforeTheDestination)
{
    // The destination counts in the order as it was before the move. Taking offset 0 to 3 lets two
    // faces slide forward and leaves Away at index 2; 15, the number of faces, means the end.
    struct Case
    {
        const char *name;
        QList<int> from;
        int to;
        QList<Face> expected;
    };
    const Case cases[] = {
        {"first to offset 3", {0}, 3, withoutMoved({F::DigitalClock, F::AnalogClock, F::Away}, {})},
        {"third to the front", {2}, 0, withoutMoved({F::AnalogClock, F::Away, F::DigitalClock}, {})},
        {"two faces to the end",
         {0, 2},
         15,
         withoutMoved({F::DigitalClock},
                      {F::WorldClocks,
                       F::Calendar,
                       F::Weather,
                       F::NowPlaying,
                       F::Timers,
                       F::Photos,
                       F::Note,
                       F::Buddy,
                       F::Breaks,
                       F::Board1,
                       F::Board2,
                       F::Board3,
                       F::Away,
                       F::AnalogClock})},
        {"onto itself changes nothing", {1}, 1, allFaces()},
        {"offsets out of range are ignored", {-1, 99}, 0, allFaces()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Defaults defaults(dir.path());
        FaceListModel model(defaults);
        model.move(c.from, c.to);
        EXPECT_EQ(model.list().order, c.expected);
        EXPECT_EQ(FaceList::read(defaults).order, c.expected) << "saved at once";
    }
}

TEST(FaceListModel, switchingFacesSavesAndKeepsOneOn)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    int calendarRequests = 0;
    // The callback is expected only when the calendar face is switched on; switching it off, or
    // switching another face on, must not call it.
    FaceListModel model(defaults, [&] { ++calendarRequests; });
    QSignalSpy changed(&model, &FaceListModel::changed);

    FaceList onlyTimers = model.list();
    onlyTimers.on = {F::Timers};
    model.setList(onlyTimers);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(defaults.contains("facesOn")) << "assigning a list does not save";
    model.setList(onlyTimers);
    EXPECT_EQ(changed.count(), 1) << "an equal list tells nobody";

    // Timers is the only face on, so the model keeps it on, and with the list unchanged no signal
    // goes out.
    model.set(F::Timers, false);
    EXPECT_EQ(model.list().enabled(), QList<Face>{F::Timers});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(defaults.stringList("facesOn"), QStringList{"timers"}) << "saved even so";

    model.set(F::Weather, true);
    model.set(F::Calendar, false);
    EXPECT_EQ(calendarRequests, 0);
    model.set(F::Calendar, true);
    EXPECT_EQ(calendarRequests, 1);
    // The names come out in the order of the list, not in the order the faces were switched on.
    EXPECT_EQ(defaults.stringList("facesOn"), (QStringList{"calendar", "weather", "timers"}));
}
