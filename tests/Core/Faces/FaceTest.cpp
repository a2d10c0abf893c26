/*
 * Pins the fixed tables behind the faces: stored names, titles, symbols, looks and the pair of
 * widgets on each board. Most tests run a table of cases through free functions; only the one that
 * resolves a stored look needs a Defaults. The stored names matter most, since they are what the
 * settings hold and a changed one would no longer be read back. The counts, 15 faces and 24 looks,
 * make an addition fail here until the tests take it in.
 */
#include "Core/Faces/Face.h"
#include "Core/Faces/BoardWidgets.h"
#include "Core/Faces/FaceStyle.h"
#include "Core/Faces/FaceSymbol.h"
#include "Core/Settings/Defaults.h"
#include "FacePrinters.h"
#include "Support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Face, storedNamesRoundTripAndBoardsKeepTheirDeckNames)
{
    EXPECT_EQ(allFaces().size(), 15);
    for (Face face : allFaces()) {
        SCOPED_TRACE(storedName(face).toStdString());
        // This also shows that no two faces share a stored name, since the lookup could return
        // only one of them.
        EXPECT_EQ(faceFromStoredName(storedName(face)), face);
    }
    EXPECT_EQ(storedName(Face::Board2), "deck2");
    EXPECT_EQ(title(Face::Board2), "Widgets 2");
    EXPECT_EQ(faceFromStoredName("board1"), std::nullopt) << "case names are not stored names";
    EXPECT_EQ(faceFromStoredName("Away"), std::nullopt) << "matching is case-sensitive";
    // The result follows the order of the input, Note before Away, with the unknown name and the
    // repeat left out.
    EXPECT_EQ(knownFaces(QStringList{"note", "nope", "note", "away"}),
              (QList<Face>{Face::Note, Face::Away}));
    EXPECT_TRUE(knownFaces(std::nullopt).isEmpty());
}

TEST(Face, boardWidgetsOfAnOlderBoard)
{
    struct Case
    {
        const char *name;
        Face board;
        std::optional<QString> saved;
        BoardWidgets expected;
    };
    // Empty pieces are dropped before the sides are filled, so ",timers" puts Timers on the left.
    // A board or an unknown name keeps its side and gets the board's default there: "deck1,note"
    // on Board2, whose defaults are Calendar and Weather, gives Calendar and Note. A face that is
    // no board gets the pair of Board1.
    const Case cases[] = {
        {"nothing saved on board 1", Face::Board1, std::nullopt, {Face::DigitalClock, Face::Away}},
        {"one face replaces the left", Face::Board2, "photos", {Face::Photos, Face::Weather}},
        {"empty piece dropped", Face::Board2, ",timers", {Face::Timers, Face::Weather}},
        {"a board is no face", Face::Board2, "deck1,note", {Face::Calendar, Face::Note}},
        {"extra pieces ignored", Face::Board3, "note,away,buddy", {Face::Note, Face::Away}},
        {"unknown name", Face::Board3, "nope,nope", {Face::NowPlaying, Face::Timers}},
        {"non-board face", Face::Note, "", {Face::DigitalClock, Face::Away}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(boardWidgets(c.board, c.saved), c.expected);
    }
}

TEST(FaceStyle, storedLookResolvesToTheFacesOwnLook)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    // A real look, but not one of the digital clock's, so it counts as little as an unknown name
    // and the clock's first look is used.
    defaults.setString("style.digitalClock", "vinyl");
    defaults.setString("style.calendar", "nonsense");
    defaults.setString("style.nowPlaying", "stardust");
    // Weather has no looks, so even a valid stored name must resolve to nothing.
    defaults.setString("style.weather", "digital");

    struct Case
    {
        const char *name;
        Face face;
        std::optional<FaceStyle> expected;
    };
    const Case cases[] = {
        {"nothing stored", Face::AnalogClock, FaceStyle::Classic},
        {"a look of another face", Face::DigitalClock, FaceStyle::Digital},
        {"unknown name", Face::Calendar, FaceStyle::Schedule},
        {"own look", Face::NowPlaying, FaceStyle::Stardust},
        {"face without looks", Face::Weather, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(styleIn(c.face, defaults), c.expected);
    }
}

TEST(FaceStyle, steppingWrapsRound)
{
    struct Case
    {
        const char *name;
        Face face;
        std::optional<FaceStyle> from;
        int step;
        std::optional<FaceStyle> expected;
    };
    // A step is added to the position of the current look and wrapped round the face's own looks.
    // A foreign or absent look counts as position 0, so +1 gives the second look. World clocks
    // have two looks: 0 + 3 leaves remainder 1, which is Map. In C++ the remainder of a negative
    // number is not positive, so the -5 case checks that such a step is brought back into range.
    const Case cases[] = {
        {"last +1 is first", Face::DigitalClock, FaceStyle::Float, 1, FaceStyle::Digital},
        {"first -1 is last", Face::DigitalClock, FaceStyle::Digital, -1, FaceStyle::Float},
        {"foreign look starts at first", Face::DigitalClock, FaceStyle::Vinyl, 1, FaceStyle::Flip},
        {"no current look starts at first", Face::AnalogClock, std::nullopt, 1, FaceStyle::Braun},
        {"big step on two looks", Face::WorldClocks, FaceStyle::Cities, 3, FaceStyle::Map},
        {"big negative step", Face::AnalogClock, FaceStyle::Classic, -5, FaceStyle::Edge},
        {"face without looks", Face::Weather, std::nullopt, 1, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(styleAfter(c.face, c.from, c.step), c.expected);
    }
}

TEST(FaceStyle, catalogue)
{
    EXPECT_EQ(allFaceStyles().size(), 24);
    // Added up over all the faces, so that a look dropped from its face leaves the total one short
    // of the catalogue.
    int offered = 0;
    for (FaceStyle style : allFaceStyles()) {
        SCOPED_TRACE(storedName(style).toStdString());
        EXPECT_EQ(faceStyleFromStoredName(storedName(style)), style);
        // Comparing the two truth values checks both directions: these three looks show lyrics and
        // no other look does.
        EXPECT_EQ(showsLyrics(style),
                  style == FaceStyle::Captions || style == FaceStyle::Spotlight
                      || style == FaceStyle::Stardust);
    }
    for (Face face : allFaces())
        offered += int(styles(face).size());
    EXPECT_EQ(offered, 24) << "each look belongs to exactly one face";
    EXPECT_EQ(storedName(FaceStyle::DotMatrix), "dotMatrix");
    EXPECT_EQ(title(FaceStyle::Map), "World Map");
}

TEST(Face, symbolsStandForEachFaceAndTheBoardsShareOne)
{
    struct Case
    {
        Face face;
        const char *symbol;
    };
    const Case cases[] = {
        {Face::Away, "figure.walk"},
        {Face::DigitalClock, "clock"},
        {Face::AnalogClock, "deskclock"},
        {Face::WorldClocks, "globe"},
        {Face::Calendar, "calendar"},
        {Face::Weather, "cloud.sun"},
        {Face::NowPlaying, "music.note"},
        {Face::Timers, "timer"},
        {Face::Photos, "photo.on.rectangle"},
        {Face::Note, "note.text"},
        {Face::Buddy, "bird.fill"},
        {Face::Breaks, "flame.fill"},
        {Face::Board1, "square.grid.2x2"},
        {Face::Board2, "square.grid.2x2"},
        {Face::Board3, "square.grid.2x2"},
    };
    // A face added to allFaces() fails here until it is given a row with its symbol.
    ASSERT_EQ(std::size(cases), size_t(allFaces().size())) << "every face has a row";
    for (const Case &c : cases) {
        SCOPED_TRACE(storedName(c.face).toStdString());
        EXPECT_EQ(symbol(c.face), QString::fromLatin1(c.symbol));
    }
}
