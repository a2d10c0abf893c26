/*
 * Exercises the rules that turn two optional values, a picked face and a forced night, into what a
 * preview shows. The selection holds no list of faces: each query gets a FaceList and works out
 * the face from it, so a pick may name a face that is off. Stepping and the follow calls move the
 * pick, while the night button sets or drops the override. The theme and label checks are static
 * and need no selection.
 */
#include "UI/Preview/StudioSelection.h"

#include "Core/Faces/FaceStyle.h"

#include <gtest/gtest.h>

namespace {

// Puts all faces in the order and varies only the on set. The order settles which face comes
// first, as a QSet has no order of its own.
FaceList listWith(const QSet<Face> &on)
{
    FaceList faces;
    faces.order = allFaces();
    faces.on = on;
    return faces;
}

} // namespace

TEST(StudioSelection, showsThePickedFaceWhileItIsOnAndStepsWithoutWrapping)
{
    struct Case
    {
        const char *name;
        QSet<Face> on;
        std::optional<Face> picked;
        Face shown;
        bool back;
        bool forward;
    };
    const Case cases[] = {
        {"nothing on shows away alone", {}, std::nullopt, Face::Away, false, false},
        {"one face", {Face::Note}, Face::Note, Face::Note, false, false},
        {"no pick shows the first",
         {Face::Note, Face::Timers},
         std::nullopt,
         Face::Timers,
         false,
         true},
        {"a pick that is off falls back",
         {Face::Note, Face::Timers},
         Face::Weather,
         Face::Timers,
         false,
         true},
        {"the last face", {Face::Note, Face::Timers}, Face::Note, Face::Note, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FaceList faces = listWith(c.on);
        StudioSelection selection{c.picked, std::nullopt};
        EXPECT_EQ(selection.shown(faces), c.shown);
        EXPECT_EQ(selection.canStepBack(faces), c.back);
        EXPECT_EQ(selection.canStepForward(faces), c.forward);
        const StudioSelection before = selection;
        // Steps forward where possible, otherwise back. With Timers and Note on, Timers steps by 1
        // and Note by -1; with no neighbour, -1 must leave even the pick unchanged.
        selection.step(faces, c.forward ? 1 : -1);
        if (!c.forward && !c.back)
            EXPECT_EQ(selection, before);
        else
            EXPECT_NE(selection.shown(faces), c.shown);
    }
}

TEST(StudioSelection, theNightButtonFlipsAndDropsTheOverrideOnTheWayBack)
{
    StudioSelection byDay;
    byDay.toggleNight(false);
    EXPECT_EQ(byDay.forcedNight, true);
    EXPECT_TRUE(byDay.night(false));
    byDay.toggleNight(false);
    EXPECT_EQ(byDay.forcedNight, std::nullopt);

    StudioSelection always;
    always.toggleNight(true);
    EXPECT_EQ(always.forcedNight, false);
    EXPECT_FALSE(always.night(true));
    always.toggleNight(true);
    EXPECT_EQ(always.forcedNight, std::nullopt);

    // The night mode moving under a forced day: the press still flips what shows.
    StudioSelection forced{std::nullopt, false};
    // The mode says day and the override says day too, so dropping the override would change
    // nothing on screen. The press has to store a forced night instead.
    forced.toggleNight(false);
    EXPECT_EQ(forced.forcedNight, true);
}

TEST(StudioSelection, followsFacesSwitchedOnAndLooksChosen)
{
    FaceList faces = listWith({Face::DigitalClock, Face::Calendar});
    StudioSelection selection{Face::Calendar, std::nullopt};

    // followOnSet finds the newly added face by comparing sets, so this copy must be taken before
    // the insert.
    const QSet<Face> before = faces.on;
    faces.on.insert(Face::Weather);
    selection.followOnSet(faces, before);
    EXPECT_EQ(selection.picked, Face::Weather);

    // Switching a face off keeps the pick; the shown face falls back.
    const QSet<Face> withWeather = faces.on;
    faces.on.remove(Face::Weather);
    selection.followOnSet(faces, withWeather);
    EXPECT_EQ(selection.picked, Face::Weather);
    EXPECT_EQ(selection.shown(faces), Face::DigitalClock);

    selection.followKey(faces, styleKey(Face::Calendar));
    EXPECT_EQ(selection.picked, Face::Calendar);
    // A look for a face that is off changes nothing; nor does another key.
    selection.followKey(faces, styleKey(Face::AnalogClock));
    selection.followKey(faces, "theme");
    EXPECT_EQ(selection.picked, Face::Calendar);
    // Inserted without calling followOnSet, so only the key can move the pick here.
    faces.on.insert(Face::WorldClocks);
    selection.followKey(faces, "worldCities");
    EXPECT_EQ(selection.picked, Face::WorldClocks);
}

TEST(StudioSelection, nightIgnoresTheAccentAndDayMakesItReadable)
{
    const Theme night = StudioSelection::theme("paper", "FFFF00", true);
    EXPECT_EQ(night, Theme::night());
    EXPECT_TRUE(StudioSelection::accessibleLabel(Face::Note, night).endsWith("the Night theme."));

    const Theme day = StudioSelection::theme("paper", "FFFF00", false);
    EXPECT_EQ(day.id, "paper");
    // The small allowance keeps floating-point rounding from failing an accent adjusted to exactly
    // 3:1.
    EXPECT_GE(contrastRatio(day.accent, day.background), 3.0 - 1e-9);
    // With the leading # the text is not taken as an accent, so the palette keeps its own.
    EXPECT_EQ(StudioSelection::theme("paper", "#FFFF00", false).accent, Theme::paper().accent);
}
