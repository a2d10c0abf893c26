/*
 * Follows a theme pack through its whole life: bytes are read into either a DeskPack or a Problem,
 * a pack is applied to stored settings, and the current settings are gathered into a pack and
 * written out again. Reading judges the form of the data, and applying judges the values, skipping
 * those that don't fit. Most tests apply to a Store in a temporary folder and compare what is
 * stored before and after, so that stray writes are caught along with wrong ones.
 */
#include "Faces/LookPacks/DeskPack.h"

#include "Core/Boards/BoardDocument.h"
#include "Core/Faces/FaceList.h"
#include "Core/Faces/FaceStyle.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Settings/SettingsTable.h"
#include "Support/BoardTexts.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Kind = DeskPack::Problem::Kind;

// Shared by two kinds of refusal, too large and unreadable, which give the user the same text.
const QString s_notAPack = QStringLiteral("This file isn't a Velmarch theme pack.");

// Settings of their own for each test, with the built-in defaults registered. The folder must be
// declared before the defaults: members are built in order and destroyed in reverse, so the path
// exists for as long as the defaults use it.
struct Store
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    Store() { registerAll(defaults); }
};

// Everything stored under the keys of the settings table and the face looks,
// so a test sees every key an import touched, not only the one it expects.
QMap<QString, QString> snapshot(const Defaults &defaults)
{
    QStringList keys;
    for (const SettingRow &row : settingsTable())
        keys.append(row.key);
    for (Face face : allFaces())
        keys.append(SettingKey::style(face));
    // Added by hand because packs in these tests try to set them, and a snapshot can only reveal a
    // write to a key it looks at.
    keys.append(QStringLiteral("backdropFile"));
    keys.append(QStringLiteral("note"));
    QMap<QString, QString> values;
    for (const QString &key : keys) {
        // Skipped keys are missing from the map, so a key that has just come into being makes two
        // snapshots differ.
        if (!defaults.contains(key))
            continue;
        QString text;
        // Tries the stored types one after another and turns the first that fits into text, so
        // that values of different types can share one map. A number such as 1439 becomes "1439"
        // and a bool becomes "true" or "false".
        if (auto v = defaults.storedString(key))
            text = *v;
        else if (auto b = defaults.storedBool(key))
            text = *b ? QStringLiteral("true") : QStringLiteral("false");
        else if (auto d = defaults.storedDouble(key))
            text = QString::number(*d);
        else if (auto l = defaults.storedStringList(key))
            text = l->join(u',');
        else
            text = QStringLiteral("<other>");
        values.insert(key, text);
    }
    return values;
}

// For packs that are meant to be accepted. A refusal is reported as a failure with its text, and
// an empty pack is returned so that std::get doesn't throw on the wrong alternative.
DeskPack readOk(const QByteArray &bytes)
{
    const DeskPack::ReadResult result = DeskPack::read(bytes);
    if (const auto *problem = std::get_if<DeskPack::Problem>(&result)) {
        ADD_FAILURE() << "refused: " << problem->description().toStdString();
        return {};
    }
    return std::get<DeskPack>(result);
}

// The kind of refusal, or nothing when the bytes were accepted as a pack.
std::optional<Kind> refusal(const QByteArray &bytes)
{
    const DeskPack::ReadResult result = DeskPack::read(bytes);
    if (const auto *problem = std::get_if<DeskPack::Problem>(&result))
        return problem->kind;
    return std::nullopt;
}

// The smallest valid pack filled up with spaces, which JSON allows after the value, so that size
// alone decides the outcome. The size must be at least the 12 bytes of the pack itself.
QByteArray padded(qsizetype size)
{
    QByteArray bytes = "{\"schema\":1}";
    bytes.append(QByteArray(size - bytes.size(), ' '));
    return bytes;
}

} // namespace

TEST(DeskPack, readRefusesWhatIsNotAPackAndReadsTheRest)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        std::optional<Kind> refused;
    };
    // A field of the wrong type refuses the whole pack, while a number out of range still reads,
    // as typeScale 3 shows, and is left for apply to drop. Unknown keys and null values count as
    // absent. Among schema numbers 2 is newer, but zero, negatives, fractions and 1e300 are
    // unreadable.
    const Case cases[] = {
        {"exactly the limit", padded(65536), std::nullopt},
        {"one byte over", padded(65537), Kind::TooLarge},
        {"empty", "", Kind::Unreadable},
        {"truncated", R"({"schema":1,"theme":"no)", Kind::Unreadable},
        {"array", R"([{"schema":1}])", Kind::Unreadable},
        {"no schema", R"({"theme":"nord"})", Kind::Unreadable},
        {"schema as text", R"({"schema":"1"})", Kind::Unreadable},
        {"schema zero", R"({"schema":0})", Kind::Unreadable},
        {"schema negative", R"({"schema":-3})", Kind::Unreadable},
        {"schema fraction", R"({"schema":1.5})", Kind::Unreadable},
        {"newer", R"({"schema":2})", Kind::Newer},
        {"far newer", R"({"schema":1e300})", Kind::Unreadable},
        {"typeScale as text", R"({"schema":1,"typeScale":"1.1"})", Kind::Unreadable},
        {"typeScale out of range reads", R"({"schema":1,"typeScale":3})", std::nullopt},
        {"nightStart fraction", R"({"schema":1,"nightStart":60.5})", Kind::Unreadable},
        {"bool as number", R"({"schema":1,"burnInShift":1})", Kind::Unreadable},
        {"faceOrder not strings", R"({"schema":1,"faceOrder":["away",3]})", Kind::Unreadable},
        {"faceStyles value number",
         R"({"schema":1,"faceStyles":{"analogClock":1}})",
         Kind::Unreadable},
        {"decks not arrays", R"({"schema":1,"decks":{"deck1":"calendar"}})", Kind::Unreadable},
        {"board not an object", R"({"schema":1,"boards":["deck1"]})", Kind::Unreadable},
        {"board without widgets", R"({"schema":1,"boards":[{"id":"deck1"}]})", Kind::Unreadable},
        {"unknown and forbidden keys are ignored",
         R"({"schema":1,"backdropFile":"/etc/passwd","script":"rm -rf ~","note":"x"})",
         std::nullopt},
        {"null is absent", R"({"schema":1,"theme":null})", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.bytes), c.refused);
    }

    const DeskPack::ReadResult newer = DeskPack::read(R"({"schema":7})");
    ASSERT_TRUE(std::holds_alternative<DeskPack::Problem>(newer));
    // The problem carries the schema number it found, here 7.
    EXPECT_EQ(std::get<DeskPack::Problem>(newer).schema, 7);
    EXPECT_EQ(std::get<DeskPack::Problem>(newer).description(),
              "This pack was made by a newer version of Velmarch. Update Velmarch to use it.");
    EXPECT_EQ((DeskPack::Problem{Kind::TooLarge, 0, {}}.description()), s_notAPack);
    EXPECT_EQ((DeskPack::Problem{Kind::Unreadable, 0, {}}.description()), s_notAPack);
}

TEST(DeskPack, readingAHugeFileStopsOneByteOverTheLimit)
{
    QByteArray huge = padded(4 * 1024 * 1024);
    QBuffer buffer(&huge);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    const DeskPack::ReadResult result = DeskPack::read(buffer);
    ASSERT_TRUE(std::holds_alternative<DeskPack::Problem>(result));
    EXPECT_EQ(std::get<DeskPack::Problem>(result).kind, Kind::TooLarge);
    // One byte past the limit is enough to tell a file that is too large from one that fits
    // exactly. The rest of the four megabytes must not be read into memory.
    EXPECT_EQ(buffer.pos(), DeskPack::MaxBytes + 1);
}

TEST(DeskPack, readingAClosedDeviceReportsTheFileError)
{
    // Never opened, so reading fails before there are any bytes to judge. That must come out as a
    // file error and not as an unreadable pack.
    QBuffer closed;
    const DeskPack::ReadResult result = DeskPack::read(closed);
    ASSERT_TRUE(std::holds_alternative<DeskPack::Problem>(result));
    EXPECT_EQ(std::get<DeskPack::Problem>(result).kind, Kind::File);
    EXPECT_FALSE(std::get<DeskPack::Problem>(result).description().isEmpty());
}

// Each case applies one pack to a fresh store and lists the keys that may change. An empty list
// means the values are dropped without an error and without touching what was there.
TEST(DeskPack, applyWritesOnlyValidValuesAndNothingElse)
{
    struct Case
    {
        const char *fields; // the pack's fields besides the schema
        QMap<QString, QString> changed;
    };
    // The limits themselves are valid and the next step is not: nightStart takes 1439 but not
    // 1440, flipRadius 1 but not 1.01, typeScale 0.8 and 1.2 but not 0.79. Names must match
    // exactly, so "Nord" is dropped where "nord" is stored. An accent is six hex digits without a
    // hash sign and is stored in capitals. Keys that a pack may not set, such as backdropFile, are
    // ignored.
    const Case cases[] = {
        {R"("nightStart":1439)", {{"nightStart", "1439"}}},
        {R"("nightStart":1440,"nightEnd":-1)", {}},
        {R"("nightEnd":0)", {{"nightEnd", "0"}}},
        {R"("displayOffHours":3)", {}},
        {R"("displayOffHours":8)", {{"displayOffHours", "8"}}},
        {R"("flipRadius":1)", {{"flipRadius", "1"}}},
        {R"("flipRadius":1.01)", {}},
        {R"("typeScale":0.8)", {{"typeScale", "0.8"}}},
        {R"("typeScale":1.2)", {{"typeScale", "1.2"}}},
        {R"("typeScale":0.79)", {}},
        {R"("typeScale":3)", {}},
        {R"("customAccent":"")", {{"customAccent", ""}}},
        {R"("customAccent":"a1b2c3")", {{"customAccent", "A1B2C3"}}},
        {R"("customAccent":"#A1B2C3")", {}},
        {R"("customAccent":"abc")", {}},
        {R"("backdrop":"photo")", {}},
        {R"("backdrop":"video")", {}},
        {R"("backdrop":"Aurora")", {}},
        {R"("backdrop":"none")", {{"backdrop", "none"}}},
        {R"("backdrop":"grain")", {{"backdrop", "grain"}}},
        {R"("faceStyles":{"analogClock":"flip","weather":"digital","nope":"flip"})", {}},
        {R"("faceStyles":{"digitalClock":"flip"})", {{"style.digitalClock", "flip"}}},
        {R"("theme":"nord")", {{"theme", "nord"}}},
        {R"("theme":"Nord")", {}},
        {R"("nightMode":"hours","clockHours":"twelve","clockFont":"lcd","braunDial":"light")",
         {{"nightMode", "hours"},
          {"clockHours", "twelve"},
          {"clockFont", "lcd"},
          {"braunDial", "light"}}},
        {R"("nightMode":"dusk","clockHours":"12","clockFont":"comic","braunDial":"grey")", {}},
        {R"("burnInShift":false,"clockSeconds":true,"flipGloss":false,"analogSweep":true)",
         {{"burnInShift", "false"},
          {"clockSeconds", "true"},
          {"flipGloss", "false"},
          {"analogSweep", "true"}}},
        {R"("mascot":"bottomLeading")", {{"mascot", "bottomLeading"}}},
        {R"("mascot":"top")", {}},
        {R"("backdropFile":"/etc/passwd","backdropBlur":40,"weatherPlace":"x","note":"hi",
            "signal":"pulse","breaksOn":true,"widgetBoards":"{}")",
         {}},
        {R"("faceOrder":[],"facesOn":["ghost"])", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fields);
        Store store;
        // Accent and backdrop start out with values of their own, so a refused value that reset
        // them to a default would show up too.
        store.defaults.setString("customAccent", "123456");
        store.defaults.setString("backdrop", "rain");
        const QMap<QString, QString> before = snapshot(store.defaults);
        // The case's fields are spliced in after the schema, so they carry no outer braces and no
        // trailing comma.
        const DeskPack pack = readOk(QByteArray(R"({"schema":1,)") + c.fields + "}");
        pack.apply(store.defaults);

        // The expected state is the old one with the listed changes laid over it. Comparing whole
        // maps catches a missing change and a stray one alike.
        QMap<QString, QString> expected = before;
        for (auto it = c.changed.begin(); it != c.changed.end(); ++it)
            expected.insert(it.key(), it.value());
        EXPECT_EQ(snapshot(store.defaults), expected);
    }
}

TEST(DeskPack, aSchemaOnlyPackChangesNothingAndSummarisesTheCurrentLook)
{
    Store store;
    store.defaults.setString("theme", "nord");
    FaceList faces = FaceList::read(store.defaults);
    // A single face that is switched on, so the summary has to use the singular.
    faces.on = {Face::Away};
    faces.save(store.defaults);
    const QMap<QString, QString> before = snapshot(store.defaults);

    // The summary names the look in force after the import, here the store's own theme, since the
    // pack brings none.
    EXPECT_EQ(readOk(R"({"schema":1})").apply(store.defaults), "Nord theme, 1 face.");
    EXPECT_EQ(snapshot(store.defaults), before);
    // A pack without boards must not create a board document either.
    EXPECT_FALSE(store.defaults.contains("widgetBoards"));
}

TEST(DeskPack, facesFollowThePackOrderThenTheCurrentOne)
{
    Store store;
    const FaceList current = FaceList::read(store.defaults);
    // The second "timers" and the unknown "x" are dropped, which leaves Timers and Away at the
    // front. The empty facesOn must not switch all faces off.
    const QString summary = readOk(R"({"schema":1,"faceOrder":["timers","away","timers","x"],
                                       "facesOn":[]})")
                                .apply(store.defaults);
    const FaceList after = FaceList::read(store.defaults);
    QList<Face> expected = {Face::Timers, Face::Away};
    // Faces the pack doesn't mention follow in the order they already had, so none is lost from
    // the list.
    for (Face face : current.order) {
        if (!expected.contains(face))
            expected.append(face);
    }
    EXPECT_EQ(after.order, expected);
    EXPECT_EQ(after.on, current.on);
    const qsizetype n = after.enabled().size();
    EXPECT_EQ(summary, QStringLiteral("OLED Ink theme, %1 faces.").arg(n));

    // Order and switched-on faces are independent: this pack has no faceOrder, so the earlier
    // order stays. The unknown "ghost" is dropped and Note alone remains on.
    readOk(R"({"schema":1,"facesOn":["note","ghost"]})").apply(store.defaults);
    EXPECT_EQ(FaceList::read(store.defaults).on, (QSet<Face>{Face::Note}));
    EXPECT_EQ(FaceList::read(store.defaults).order, expected);
}

TEST(DeskPack, boardsReplaceOnlyTheThreeDecks)
{
    Store store;
    // Makes sure a board document is stored, because the next line dereferences the result of
    // reading it.
    BoardDocument::migrateIfNeeded(store.defaults);
    const BoardDocument before = *BoardDocument::read(store.defaults.string("widgetBoards"));

    WidgetBoard mine = WidgetBoard::halves("deck2", Face::Calendar, Face::Weather);
    mine.glass = WidgetGlass::Ink;
    // Same content under an id outside the three decks. It comes first in the list, so the import
    // has to skip it and still go on to the valid board.
    WidgetBoard stranger = mine;
    stranger.id = "deck4";
    DeskPack pack;
    pack.boards = QList<WidgetBoard>{stranger, mine};
    // Goes through data() and read instead of applying the pack directly, so the boards, including
    // their glass setting, must also survive being written out.
    readOk(pack.data()).apply(store.defaults);

    BoardDocument expected = before;
    expected.set(mine);
    EXPECT_EQ(*BoardDocument::read(store.defaults.string("widgetBoards")), expected);
}

TEST(DeskPack, olderDecksBecomeHalvesAndBadEntriesAreSkipped)
{
    Store store;
    // Only deck2 is valid. The deck1 entry names another deck as one of its halves, deck3 has one
    // face instead of two, and deck4 is not among the three decks.
    readOk(R"({"schema":1,"decks":{
                 "deck2":["calendar","weather"],
                 "deck1":["deck3","weather"],
                 "deck3":["calendar"],
                 "deck4":["calendar","weather"]}})")
        .apply(store.defaults);
    // No boards were stored beforehand, so the result is measured against the standard document
    // with deck2 replaced.
    BoardDocument expected = BoardDocument::standard();
    expected.set(WidgetBoard::halves("deck2", Face::Calendar, Face::Weather));
    const BoardDocument stored = *BoardDocument::read(store.defaults.string("widgetBoards"));
    EXPECT_EQ(stored.board(Face::Board2).widgets.size(),
              expected.board(Face::Board2).widgets.size());
    EXPECT_EQ(stored.board(Face::Board1), expected.board(Face::Board1));
    EXPECT_EQ(stored.board(Face::Board3), expected.board(Face::Board3));
    EXPECT_EQ(stored.boards.size(), expected.boards.size());
}

TEST(DeskPack, aNewerBoardDocumentStaysWhileTheRestApplies)
{
    Store store;
    // A higher schema than this version handles, with boards in a form it couldn't parse. The text
    // must stay exactly as it is.
    const QString newer = R"({"schema":2,"boards":"something else"})";
    store.defaults.setString("widgetBoards", newer);
    DeskPack pack = readOk(R"({"schema":1,"theme":"forest"})");
    pack.boards = QList<WidgetBoard>{WidgetBoard::halves("deck1", Face::Note, Face::Timers)};
    pack.apply(store.defaults);
    EXPECT_EQ(store.defaults.string("widgetBoards"), newer);
    // Refusing the boards doesn't stop the other fields of the same pack.
    EXPECT_EQ(store.defaults.string("theme"), "forest");
}

TEST(DeskPack, anImportKeepsBoardTextsItDoesNotUnderstandAndLeavesANewerOneAlone)
{
    const WidgetBoard mine = WidgetBoard::halves("deck1", Face::Note, Face::Timers);
    struct Case
    {
        const char *name;
        QString stored;
        bool replaced;
    };
    // The two texts differ in what may happen to them: a newer document is left alone, while one
    // with an unknown widget may be replaced once its old text has been kept.
    const Case cases[] = {
        {"a newer document past the size limit", BoardTexts::newerAndLarge(), false},
        {"a widget this version does not know", BoardTexts::withUnknownWidget(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Store store;
        store.defaults.setString("widgetBoards", c.stored);
        DeskPack pack = readOk(R"({"schema":1,"theme":"forest"})");
        pack.boards = QList<WidgetBoard>{mine};
        pack.apply(store.defaults);
        EXPECT_EQ(store.defaults.string("theme"), "forest");
        // Nothing was overwritten, so there must be no kept copy either.
        if (!c.replaced) {
            EXPECT_EQ(store.defaults.string("widgetBoards"), c.stored);
            EXPECT_TRUE(BoardTexts::kept(store.dir.path()).isEmpty());
            continue;
        }
        EXPECT_EQ(BoardDocument::read(store.defaults.string("widgetBoards"))->board(Face::Board1),
                  mine);
        // The old text must be kept unchanged, so that the widget this version doesn't know is not
        // lost with the replacement.
        EXPECT_EQ(BoardTexts::kept(store.dir.path()), QStringList{c.stored});

        // A second import over our own text keeps nothing more and loses nothing kept.
        pack.apply(store.defaults);
        EXPECT_EQ(BoardTexts::kept(store.dir.path()), QStringList{c.stored});
    }
}

TEST(DeskPack, exportGathersTheLookAndRoundTrips)
{
    Store store;
    // Most of these stored values are unfit for a pack: an unknown theme, a photo backdrop, a
    // style the analog clock doesn't have and a dial name in capitals. The calendar style is valid
    // and must come through.
    store.defaults.setString("theme", "no-such-palette");
    store.defaults.setString("backdrop", "photo");
    store.defaults.setString("style.analogClock", "flip");
    store.defaults.setString("style.calendar", "date");
    store.defaults.setString("braunDial", "LIGHT");

    const DeskPack pack = DeskPack::gathered(store.defaults);
    // Unfit values are exported as a usable fallback and not copied, so the pack can be applied
    // elsewhere.
    EXPECT_EQ(pack.theme, "dark");
    EXPECT_EQ(pack.backdrop, "none");
    EXPECT_EQ(pack.braunDial, "dark");
    // An accent that was never set stays absent instead of turning into a colour of its own.
    EXPECT_EQ(pack.customAccent, std::nullopt);
    // The older decks form is still read on import, but an export describes the decks as boards.
    EXPECT_EQ(pack.decks, std::nullopt);
    EXPECT_EQ(pack.faceStyles,
              (QMap<QString, QString>{{"digitalClock", "digital"},
                                      {"analogClock", "classic"},
                                      {"worldClocks", "cities"},
                                      {"calendar", "date"},
                                      {"nowPlaying", "cover"}}));
    ASSERT_TRUE(pack.boards);
    EXPECT_EQ(pack.boards->size(), 3);

    const QByteArray bytes = pack.data();
    EXPECT_LE(bytes.size(), DeskPack::MaxBytes);
    EXPECT_FALSE(bytes.contains("customAccent"));
    EXPECT_FALSE(bytes.contains("decks"));
    // Absent fields are left out altogether and not written as null.
    EXPECT_FALSE(bytes.contains("null"));
    EXPECT_TRUE(bytes.contains('\n'));
    // Reading the written bytes must give back an equal pack, so a field that is lost or altered
    // on the way out or in fails here.
    EXPECT_EQ(readOk(bytes), pack);

    // Importing a pack without an accent keeps the importer's own.
    Store other;
    other.defaults.setString("customAccent", "00FF00");
    readOk(bytes).apply(other.defaults);
    EXPECT_EQ(other.defaults.string("customAccent"), "00FF00");
    EXPECT_EQ(other.defaults.string("style.calendar"), "date");
}

TEST(DeskPack, exportRoundsTheAccentAndLeavesUnknownBoardsOut)
{
    Store store;
    store.defaults.setString("customAccent", "a1b2c3");
    // A schema this version doesn't handle, so there are no boards it could describe.
    store.defaults.setString("widgetBoards", R"({"schema":5})");
    const DeskPack pack = DeskPack::gathered(store.defaults);
    EXPECT_EQ(pack.customAccent, "A1B2C3");
    // Someone else's machine must not get factory boards in place of its own.
    EXPECT_EQ(pack.boards, std::nullopt);

    // Text that cannot be parsed is treated the same way: the pack goes out without boards.
    store.defaults.setString("widgetBoards", "not json");
    EXPECT_EQ(DeskPack::gathered(store.defaults).boards, std::nullopt);
}
