/*
 * Pins down how a board document is read from JSON text, written back, edited, stored in the
 * settings and built from older keys. Small helpers assemble the texts, and most tests run a table
 * of named cases through one function. Reading is lenient about single widgets and boards but
 * strict about the document as a whole, while writing and editing give nothing rather than a text
 * that would lose widgets. The tests of storing and migration work on a settings folder of their
 * own, and there the value must be set up before the call, since both act on what is already
 * stored.
 */
#include "Core/Boards/BoardDocument.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Settings/SettingsTable.h"

#include "BoardPrinters.h"
#include "Support/BoardTexts.h"
#include "Support/QtPrinters.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString uuid(int n)
{
    // Pads the number with zeros to 12 decimal digits, so 1 gives an id ending in 000000000001. An
    // int has at most ten digits, so a number from 0 up always fits.
    return QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// One widget object; `extra` is spliced in as further members.
QString widgetJson(int n, const QString &kind, const QString &rect, const QString &extra = {})
{
    // The call with several arguments fills all places in one pass, so a percent sign inside an
    // argument is not taken for a place. As extra follows the rectangle directly, it must start
    // with its own comma.
    return QStringLiteral(R"({"id":"%1","kind":"%2","rect":%3%4})").arg(uuid(n), kind, rect, extra);
}

// The arguments come as column, row, width, height, but the text has its keys in alphabetical
// order, so the chain below fills in height before row. rect(0, 6, 2, 3) gives column 0, height 3,
// row 6, width 2.
QString rect(qint64 column, qint64 row, qint64 width, qint64 height)
{
    return QStringLiteral(R"({"column":%1,"height":%2,"row":%3,"width":%4})")
        .arg(column)
        .arg(height)
        .arg(row)
        .arg(width);
}

// Makes a schema 1 document with the single board deck1. As with a widget, boardExtra must bring
// its leading comma; an empty list gives an empty widgets array.
QString document(const QStringList &widgets, const char *boardExtra = "")
{
    return QStringLiteral(R"({"boards":[{"id":"deck1"%1,"widgets":[%2]}],"schema":1})")
        .arg(QLatin1String(boardExtra), widgets.join(u','));
}

QStringList kindsOf(const WidgetBoard &board)
{
    QStringList kinds;
    for (const WidgetInstance &widget : board.widgets)
        kinds.append(storedName(widget.kind));
    return kinds;
}

// Settings in a temporary folder that goes away with the object. The folder is declared first
// because the settings are opened on its path and must be gone before it is removed.
struct Store
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    Store() { registerAll(defaults); }
    // Gives nothing when no value is stored, and also when the stored value is not text.
    std::optional<QString> boards() const
    {
        return defaults.storedString(QString::fromLatin1(SettingKey::widgetBoards));
    }
};

} // namespace

TEST(BoardDocument, readsLenientlyKeepingWhatCanBeKept)
{
    const QString r22 = rect(0, 0, 2, 2);
    const QString r = r22;
    // Takes columns 2 and 3, right next to the first rectangle's 0 and 1, so a widget here can be
    // dropped only for a reason other than overlap.
    const QString beside = rect(2, 0, 2, 2);
    struct Case
    {
        const char *name;
        QString text;
        QStringList kinds; // of board deck1, in order
    };
    // The grid has 12 columns and 8 rows. Rectangles at (0, 0) and (1, 1), both 2 by 2, share the
    // cell at column 1, row 1. Row 6 plus height 3 makes 9, one too many. The largest 64-bit width
    // added to column 1 would overflow, so a plain test of the sum could let it through. Numbers
    // must be whole and written as numbers, and an id in braces is refused although QUuid itself
    // can parse that form.
    const Case cases[] = {
        {"a plain widget", document({widgetJson(1, "note", r)}), {"note"}},
        {"an unknown kind is dropped, its neighbour stays",
         document({widgetJson(1, "hologram", r), widgetJson(2, "moon", beside)}),
         {"moon"}},
        {"a repeated id: the second is dropped",
         document({widgetJson(1, "note", r), widgetJson(1, "moon", beside)}),
         {"note"}},
        {"an overlapping widget: the earlier stays",
         document({widgetJson(1, "note", r), widgetJson(2, "moon", rect(1, 1, 2, 2))}),
         {"note"}},
        {"width 0", document({widgetJson(1, "note", rect(0, 0, 0, 2))}), {}},
        {"column 12", document({widgetJson(1, "note", rect(12, 0, 1, 1))}), {}},
        {"row plus height 9", document({widgetJson(1, "note", rect(0, 6, 2, 3))}), {}},
        {"a width that would wrap a sum",
         document({widgetJson(1, "note", rect(1, 0, 9223372036854775807LL, 1))}),
         {}},
        {"a huge number",
         document({widgetJson(1, "note", R"({"column":1e300,"height":1,"row":0,"width":1})")}),
         {}},
        {"a fractional number",
         document({widgetJson(1, "note", R"({"column":0.5,"height":1,"row":0,"width":1})")}),
         {}},
        {"a number as text",
         document({widgetJson(1, "note", R"({"column":"0","height":1,"row":0,"width":1})")}),
         {}},
        {"a rect missing a field",
         document({widgetJson(1, "note", R"({"column":0,"height":1,"row":0})")}),
         {}},
        {"an id that is no UUID",
         document({R"({"id":"{00000000-0000-0000-0000-000000000001}","kind":"note","rect":)" + r22
                   + "}"}),
         {}},
        {"a lower-case id is read",
         document(
             {R"({"id":"abcdef00-0000-0000-0000-000000000001","kind":"note","rect":)" + r22 + "}"}),
         {"note"}},
        {"a widget that is not an object",
         document({"7", "null", widgetJson(1, "note", r)}),
         {"note"}},
        {"unknown keys are ignored",
         document({widgetJson(1, "note", r, R"(,"extra":[1,2])")}),
         {"note"}},
        {"a board stored name is no kind", document({widgetJson(1, "deck1", r)}), {}},
        {"a title is no kind", document({widgetJson(1, "Clock", r)}), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<BoardDocument> read = BoardDocument::read(c.text);
        // A bad widget never makes the document unreadable: it is dropped, and the board stays
        // even when it ends up empty.
        ASSERT_TRUE(read);
        ASSERT_EQ(read->boards.size(), 1);
        EXPECT_EQ(kindsOf(read->boards.first()), c.kinds);
    }
}

TEST(BoardDocument, optionalFieldsReadAsNoneOrTheDefault)
{
    const QString r = rect(0, 0, 4, 4);
    // The board's glass and tint have no empty state and fall back to Liquid and Theme. A widget's
    // look, glass and tint are optional, and anything unusable reads as none.
    struct Case
    {
        const char *name;
        QString text;
        WidgetGlass boardGlass;
        WidgetTint boardTint;
        std::optional<FaceStyle> look;
        std::optional<WidgetGlass> glass;
        std::optional<WidgetTint> tint;
    };
    // A look is kept only if it belongs to the widget's kind. "map" is a look, but not one for
    // digitalClock; cpu is no face at all; weather is a face but has no looks.
    const Case cases[] = {
        {"everything set",
         document({widgetJson(1, "digitalClock", r, R"(,"look":"flip","glass":"ink","tint":"fern")")},
                  R"(,"glass":"frosted","tint":"rose")"),
         WidgetGlass::Frosted,
         WidgetTint::Rose,
         FaceStyle::Flip,
         WidgetGlass::Ink,
         WidgetTint::Fern},
        {"unknown names",
         document({widgetJson(1, "digitalClock", r, R"(,"look":"loud","glass":"glass","tint":"red")")},
                  R"(,"glass":"glass","tint":"red")"),
         WidgetGlass::Liquid,
         WidgetTint::Theme,
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {"not strings",
         document({widgetJson(1, "digitalClock", r, R"(,"look":1,"glass":true,"tint":{})")},
                  R"(,"glass":2,"tint":null)"),
         WidgetGlass::Liquid,
         WidgetTint::Theme,
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {"a look of another face",
         document({widgetJson(1, "digitalClock", r, R"(,"look":"map")")}),
         WidgetGlass::Liquid,
         WidgetTint::Theme,
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {"a kind that is not a face keeps no look",
         document({widgetJson(1, "cpu", r, R"(,"look":"digital")")}),
         WidgetGlass::Liquid,
         WidgetTint::Theme,
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {"a face without looks keeps none",
         document({widgetJson(1, "weather", r, R"(,"look":"flip")")}),
         WidgetGlass::Liquid,
         WidgetTint::Theme,
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {"a now playing look",
         document({widgetJson(1, "nowPlaying", r, R"(,"look":"captions")")}),
         WidgetGlass::Liquid,
         WidgetTint::Theme,
         FaceStyle::Captions,
         std::nullopt,
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<BoardDocument> read = BoardDocument::read(c.text);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->boards.size(), 1);
        const WidgetBoard &board = read->boards.first();
        EXPECT_EQ(board.glass, c.boardGlass);
        EXPECT_EQ(board.tint, c.boardTint);
        // The widget itself must survive a bad optional field. The check also guards the calls to
        // first() below.
        ASSERT_EQ(board.widgets.size(), 1);
        EXPECT_EQ(board.widgets.first().look, c.look);
        EXPECT_EQ(board.widgets.first().glass, c.glass);
        EXPECT_EQ(board.widgets.first().tint, c.tint);
    }
}

TEST(BoardDocument, badBoardsAreDroppedAndBadDocumentsUnreadable)
{
    // A sound board placed beside each broken one, to show that the damage stays with the one
    // board.
    const QString good = R"({"id":"deck2","widgets":[]})";
    struct Case
    {
        const char *name;
        QString text;
        std::optional<QStringList> boardIds; // none: unreadable
    };
    // The first four cases damage or repeat single boards and stay readable. The others lack a
    // numeric schema or an array of boards, are no complete JSON object, or are too long: the last
    // text is valid JSON that only its two million letters make unreadable.
    const Case cases[] = {
        {"a board without widgets",
         R"({"boards":[{"id":"deck1"},)" + good + R"(],"schema":1})",
         QStringList{"deck2"}},
        {"widgets not an array",
         R"({"boards":[{"id":"deck1","widgets":{}},)" + good + R"(],"schema":1})",
         QStringList{"deck2"}},
        {"a board id not a string",
         R"({"boards":[{"id":1,"widgets":[]},)" + good + R"(],"schema":1})",
         QStringList{"deck2"}},
        {"repeated board ids stay",
         R"({"boards":[)" + good + "," + good + R"(],"schema":1})",
         QStringList{"deck2", "deck2"}},
        {"no schema", R"({"boards":[]})", std::nullopt},
        {"a schema as text", R"({"boards":[],"schema":"1"})", std::nullopt},
        {"no boards", R"({"schema":1})", std::nullopt},
        {"boards not an array", R"({"boards":{},"schema":1})", std::nullopt},
        {"truncated", R"({"boards":[{"id":"deck1","widgets":[)", std::nullopt},
        {"not an object", "[1,2]", std::nullopt},
        {"empty", "", std::nullopt},
        {"the encoder's old failure text", "{}", std::nullopt},
        {"far too long",
         R"({"boards":[],"schema":1,"x":")" + QString(2'000'000, u'a') + R"("})",
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<BoardDocument> read = BoardDocument::read(c.text);
        // Both sides must agree on whether there is a document at all. When neither has one, there
        // are no ids to compare and the loop moves on.
        ASSERT_EQ(read.has_value(), c.boardIds.has_value());
        if (!read)
            continue;
        QStringList ids;
        for (const WidgetBoard &board : read->boards)
            ids.append(board.id);
        EXPECT_EQ(ids, *c.boardIds);
    }
}

TEST(BoardDocument, standardBoardsFillTheGridAndRoundTripByteForByte)
{
    const BoardDocument &standard = BoardDocument::standard();
    // The same address both times: the standard document is one shared object, so callers may hold
    // a reference to it.
    EXPECT_EQ(&standard, &BoardDocument::standard());
    ASSERT_EQ(standard.boards.size(), 3);
    EXPECT_EQ(kindsOf(standard.board(Face::Board3)).first(), "nowPlaying");
    for (const WidgetBoard &board : standard.boards) {
        SCOPED_TRACE(board.id.toStdString());
        // The standard boards use Clear, unlike a board read without a glass, which gets Liquid.
        EXPECT_EQ(board.glass, WidgetGlass::Clear);
        qint64 cells = 0;
        for (const WidgetInstance &widget : board.widgets)
            cells += widget.rect.width * widget.rect.height;
        // 12 columns times 8 rows. The area alone would not prove a full grid, but together with
        // the next check, which rules out overlaps and widgets past the edge, it does.
        EXPECT_EQ(cells, 96);
        EXPECT_EQ(WidgetBoard::kept(board.widgets), board.widgets);
    }

    const std::optional<QString> text = standard.json();
    ASSERT_TRUE(text);
    // The text is written compactly. Members come in alphabetical order, which is why glass
    // precedes id in the expected beginning.
    EXPECT_FALSE(text->contains(u' '));
    EXPECT_TRUE(text->startsWith(
        R"({"boards":[{"glass":"clear","id":"deck1","tint":"theme","widgets":[{"id":")"));
    const std::optional<BoardDocument> back = BoardDocument::read(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, standard);
    // Writing what was read must give the identical text, not merely an equal document.
    EXPECT_EQ(back->json(), text);
}

TEST(BoardDocument, writesOnlyTheFieldsThatAreSet)
{
    BoardDocument document;
    WidgetBoard board{"deck2", WidgetGlass::Tinted, WidgetTint::Amber, {}};
    // Given in lower case on purpose: the expected text below has the ids in upper case.
    const QUuid plain("abcdef00-0000-0000-0000-00000000000a");
    const QUuid dressed("abcdef00-0000-0000-0000-00000000000b");
    // The three empty braces stand for no look, no glass and no tint. The second widget sets all
    // three, so the two cover both forms.
    board.widgets = {{plain, WidgetKind::Cpu, {0, 0, 2, 2}, {}, {}, {}},
                     {dressed,
                      WidgetKind::AnalogClock,
                      {2, 0, 4, 4},
                      FaceStyle::Braun,
                      WidgetGlass::Ink,
                      WidgetTint::Violet}};
    document.set(board);
    // Fields that are not set are left out entirely instead of being written as null. The board's
    // own glass and tint are written in any case.
    EXPECT_EQ(
        document.json(),
        QStringLiteral(
            R"({"boards":[{"glass":"tinted","id":"deck2","tint":"amber","widgets":[)"
            R"({"id":"ABCDEF00-0000-0000-0000-00000000000A","kind":"cpu","rect":{"column":0,"height":2,"row":0,"width":2}},)"
            R"({"glass":"ink","id":"ABCDEF00-0000-0000-0000-00000000000B","kind":"analogClock","look":"braun",)"
            R"("rect":{"column":2,"height":4,"row":0,"width":4},"tint":"violet"}]}],"schema":1})"));
    EXPECT_EQ(BoardDocument::read(*document.json()), document);
}

TEST(BoardDocument, aDocumentThatWouldLoseWidgetsIsNotEncoded)
{
    BoardDocument document;
    WidgetBoard board = BoardDocument::standard().board(Face::Board1);
    board.widgets.append(board.widgets.first()); // same id, same place
    document.set(board);
    // Reading the text back would drop the second copy, so encoding gives nothing instead of a
    // text that silently loses a widget.
    EXPECT_EQ(document.json(), std::nullopt);
}

TEST(BoardDocument, boardFallsBackToStandardThenEmpty)
{
    // Two boards share the id deck2 and deck1 is absent, which covers both the choice among
    // duplicates and the fallback.
    const std::optional<BoardDocument> read = BoardDocument::read(
        R"({"boards":[{"id":"deck2","glass":"ink","widgets":[]},{"id":"deck2","widgets":[]}],"schema":1})");
    ASSERT_TRUE(read);
    // The first board with a matching id is the one used; its glass is ink, while the second has
    // none of its own.
    EXPECT_EQ(read->board(Face::Board2).glass, WidgetGlass::Ink);
    EXPECT_EQ(read->board(Face::Board1), BoardDocument::standard().board(Face::Board1));
    // Away is neither in this document nor among the standard boards, so the result is an empty
    // board that still carries the right id.
    const WidgetBoard away = read->board(Face::Away);
    EXPECT_EQ(away.id, "away");
    EXPECT_EQ(away.glass, WidgetGlass::Clear);
    EXPECT_TRUE(away.widgets.isEmpty());

    BoardDocument changed = *read;
    WidgetBoard replacement{"deck2", WidgetGlass::Bare, WidgetTint::Fern, {}};
    // Replaces the first match in place and leaves the duplicate after it untouched, so the count
    // stays at 2.
    changed.set(replacement);
    ASSERT_EQ(changed.boards.size(), 2);
    EXPECT_EQ(changed.boards[0], replacement);
    EXPECT_EQ(changed.boards[1].glass, WidgetGlass::Liquid);
    // No board has this id yet, so it is added at the end.
    changed.set({"deck3", WidgetGlass::Bare, WidgetTint::Fern, {}});
    EXPECT_EQ(changed.boards.size(), 3);
}

TEST(BoardDocument, isNewerLooksOnlyAtTheSchema)
{
    struct Case
    {
        const char *name;
        // Optional because a setting that was never stored arrives as no text, which does not
        // count as newer.
        std::optional<QString> text;
        bool newer;
    };
    // Newer means a whole number above 1 under the top-level key schema. 2.0 and 2e0 are other
    // spellings of 2 and count; 2.5, text and +2, which JSON does not allow, do not. When the key
    // is repeated, the later one decides. The rest of the document need not be readable: a text
    // that is too large or broken off after its schema is still recognised, while the word schema
    // inside a board or a string is ignored.
    const Case cases[] = {
        {"absent", std::nullopt, false},
        {"schema 2, boards unreadable", R"({"schema":2,"boards":7})", true},
        {"schema 40", R"({"schema":40})", true},
        {"schema 1", R"({"schema":1,"boards":[]})", false},
        {"schema 0", R"({"schema":0})", false},
        {"schema -3", R"({"schema":-3})", false},
        {"schema as text", R"({"schema":"2"})", false},
        {"schema not whole", R"({"schema":2.5})", false},
        {"not JSON", "schema 2", false},
        {"schema 2 after boards past the size limit", BoardTexts::newerAndLarge(), true},
        {"schema 1 after boards past the size limit",
         BoardTexts::newerAndLarge().replace(u"\"schema\":2"_qs, u"\"schema\":1"_qs),
         false},
        {"schema 2 only inside a board", R"({"boards":[{"schema":2}],"schema":1})", false},
        {"schema 2 only inside a text", R"({"note":"\"schema\":2","schema":1})", false},
        {"spaces around", " {\n \"schema\" : 2 ,\"boards\":[]}\n", true},
        {"schema 2.0", R"({"schema":2.0})", true},
        {"schema as an exponent", R"({"schema":2e0})", true},
        {"schema written with a plus", R"({"schema":+2})", false},
        {"repeated, the later newer", R"({"schema":1,"boards":[],"schema":2})", true},
        {"broken off after the schema", R"({"schema":2,"boards":[{)", true},
        {"a top-level array", R"([{"schema":2}])", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BoardDocument::isNewer(c.text), c.newer);
    }
}

TEST(BoardDocument, isUnderstoodOnlyWhenNothingIsDroppedOrDefaulted)
{
    // Taken from the encoder itself, so the first case ties the check to what is really written.
    const QString own = *BoardDocument::standard().json();
    struct Case
    {
        const char *name;
        QString text;
        bool understood;
    };
    // Only the content counts, so the indented copy passes. The cases with an added field and with
    // overlapping widgets spell out the board's glass and tint, which leaves one reason each for
    // the refusal; the case after them omits both and fails for that. The last text has its schema
    // set to 1, so its size is what rules it out, not a newer version.
    const Case cases[] = {
        {"our own text", own, true},
        {"our own text indented",
         QString::fromUtf8(QJsonDocument::fromJson(own.toUtf8()).toJson()),
         true},
        {"a widget of an unknown kind", BoardTexts::withUnknownWidget(), false},
        {"a field a later version added",
         document({widgetJson(1, "note", rect(0, 0, 2, 2), R"(,"later":1)")},
                  R"(,"glass":"liquid","tint":"theme")"),
         false},
        {"overlapping widgets",
         document({widgetJson(1, "note", rect(0, 0, 2, 2)), widgetJson(2, "moon", rect(1, 1, 2, 2))},
                  R"(,"glass":"liquid","tint":"theme")"),
         false},
        {"a board glass left to its default",
         document({widgetJson(1, "note", rect(0, 0, 2, 2))}),
         false},
        {"a schema written as text", R"({"boards":[],"schema":"1"})", false},
        {"past the size limit",
         BoardTexts::newerAndLarge().replace(u"\"schema\":2"_qs, u"\"schema\":1"_qs),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BoardDocument::isUnderstood(c.text), c.understood);
    }
}

TEST(BoardDocument, storeKeepsEachReplacedTextItDoesNotUnderstandWithinABound)
{
    // One store serves the whole test because the bound counts the texts kept in its folder across
    // calls.
    Store store;
    const QString own = *BoardDocument::standard().json();
    QStringList expected;
    for (qsizetype i = 0; i < KeptBoardTexts::MaxFiles; ++i) {
        const QString unreadable = QStringLiteral("{broken %1").arg(i);
        // Written straight to the settings, past the function under test, so that each call finds
        // a different text it cannot read and has to keep.
        store.defaults.setString(QString::fromLatin1(SettingKey::widgetBoards), unreadable);
        ASSERT_TRUE(BoardDocument::store(store.defaults, own));
        expected.append(unreadable);
    }
    // Every replaced text is there, in the order in which it was replaced, and the folder is now
    // at its bound.
    EXPECT_EQ(BoardTexts::kept(store.dir.path()), expected);

    // At the bound an unreadable text is no longer replaced; our own still is.
    store.defaults.setString(QString::fromLatin1(SettingKey::widgetBoards), u"{one more"_qs);
    // Refusing leaves the stored text as it was. Replacing it would destroy the only copy, as
    // there is no room to keep another.
    EXPECT_FALSE(BoardDocument::store(store.defaults, own));
    EXPECT_EQ(store.boards(), u"{one more"_qs);
    store.defaults.setString(QString::fromLatin1(SettingKey::widgetBoards), own);
    // A text that is fully understood needs no copy, so it can be replaced even at the bound, and
    // the list of kept texts does not grow.
    EXPECT_TRUE(BoardDocument::store(store.defaults, document({})));
    EXPECT_EQ(BoardTexts::kept(store.dir.path()), expected);
}

TEST(BoardDocument, shownFallsBackToStandard)
{
    const QString own = document({widgetJson(1, "note", rect(0, 0, 2, 2))});
    // A readable document is shown as it is; the fallback below is for a text that is absent,
    // unreadable or of a newer schema.
    EXPECT_EQ(kindsOf(BoardDocument::shown(own).board(Face::Board1)), QStringList{"note"});
    for (const std::optional<QString> &text :
         {std::optional<QString>(),
          std::optional<QString>("{}"),
          std::optional<QString>(R"({"schema":2,"boards":[]})")}) {
        EXPECT_EQ(BoardDocument::shown(text), BoardDocument::standard());
    }
}

TEST(BoardDocument, editedRewritesOneBoardOrNothing)
{
    // The standard boards fill all 96 cells, so the board is emptied first to make room. The moon
    // is then its only widget, whatever it held before.
    const auto addMoon = [](WidgetBoard &board) {
        board.widgets.clear();
        board.add(WidgetKind::Moon);
    };
    const auto nothing = [](WidgetBoard &) {};

    // Absent or unreadable: the standard boards plus the edit.
    for (const std::optional<QString> &stored :
         {std::optional<QString>(), std::optional<QString>("{}")}) {
        const std::optional<QString> text = BoardDocument::edited(stored, Face::Board2, addMoon);
        ASSERT_TRUE(text);
        const std::optional<BoardDocument> read = BoardDocument::read(*text);
        ASSERT_TRUE(read);
        EXPECT_EQ(kindsOf(read->board(Face::Board2)), QStringList{"moon"});
        // The boards that were not edited are written out too, with their standard content.
        EXPECT_EQ(read->board(Face::Board1), BoardDocument::standard().board(Face::Board1));
    }

    // A board missing from the stored text starts from its standard layout.
    const QString own = document({widgetJson(1, "note", rect(0, 0, 2, 2))});
    // The stored text holds only deck1. The edit touches nothing but the glass, so the widgets
    // seen afterwards must come from the standard Board3.
    const std::optional<QString> grown = BoardDocument::edited(own,
                                                               Face::Board3,
                                                               [](WidgetBoard &b) {
                                                                   b.glass = WidgetGlass::Ink;
                                                               });
    ASSERT_TRUE(grown);
    const BoardDocument read = *BoardDocument::read(*grown);
    EXPECT_EQ(kindsOf(read.board(Face::Board1)), QStringList{"note"});
    EXPECT_EQ(read.board(Face::Board3).widgets,
              BoardDocument::standard().board(Face::Board3).widgets);
    EXPECT_EQ(read.board(Face::Board3).glass, WidgetGlass::Ink);

    // Nothing to store: a newer document, an edit that changes nothing, an
    // edit that would break the grid.
    EXPECT_EQ(BoardDocument::edited(R"({"schema":2,"boards":[]})", Face::Board1, addMoon),
              std::nullopt);
    // An edit without effect gives nothing, so a caller has no needless write to make.
    EXPECT_EQ(BoardDocument::edited(own, Face::Board1, nothing), std::nullopt);
    // The note is 2 wide, so at column 11 it would end at 13, past the 12 columns.
    EXPECT_EQ(BoardDocument::edited(own,
                                    Face::Board1,
                                    [](WidgetBoard &b) { b.move(QUuid(uuid(1)), 11, 0); }),
              std::nullopt);
    // The copy has the same id and the same cells as the original, so the document could not be
    // encoded without losing it.
    EXPECT_EQ(BoardDocument::edited(own,
                                    Face::Board1,
                                    [](WidgetBoard &b) { b.widgets.append(b.widgets.first()); }),
              std::nullopt);
}

TEST(BoardDocument, migrationRunsOnceFromTheOlderKeys)
{
    using Kinds = QList<QStringList>;
    struct Case
    {
        const char *name;
        // Fills the settings as an earlier user would have left them, before the migration looks
        // at them.
        std::function<void(Defaults &)> setUp;
        std::optional<Kinds> kinds; // none: the standard document
    };
    // With neither a seen welcome nor an older key, the standard document is stored. Either one
    // alone leads to the older layout of two widgets a board, where a usable deck key names the
    // pair for its own board and the others take their defaults. The integer under deck.deck3
    // marks an earlier user, but its value cannot be used, so that board gets its default pair.
    const Case cases[] = {
        {"a new user", [](Defaults &) {}, std::nullopt},
        {"welcome seen, no older keys",
         [](Defaults &d) { d.setBool("welcomeSeen", true); },
         Kinds{{"digitalClock", "away"}, {"calendar", "weather"}, {"nowPlaying", "timers"}}},
        {"one older board",
         [](Defaults &d) { d.setString("deck.deck2", "photos,note"); },
         Kinds{{"digitalClock", "away"}, {"photos", "note"}, {"nowPlaying", "timers"}}},
        {"an older key of another type still counts",
         [](Defaults &d) { d.setInteger("deck.deck3", 4); },
         Kinds{{"digitalClock", "away"}, {"calendar", "weather"}, {"nowPlaying", "timers"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Store store;
        c.setUp(store.defaults);
        BoardDocument::migrateIfNeeded(store.defaults);
        const std::optional<QString> stored = store.boards();
        // Something is stored in every case, even for a new user, so a later run finds a document
        // and leaves it alone.
        ASSERT_TRUE(stored);
        const std::optional<BoardDocument> read = BoardDocument::read(*stored);
        ASSERT_TRUE(read);
        if (!c.kinds) {
            EXPECT_EQ(*read, BoardDocument::standard());
            continue;
        }
        ASSERT_EQ(read->boards.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(kindsOf(read->boards[i]), (*c.kinds)[i]);
        EXPECT_EQ(read->boards[1].id, "deck2");
        // The pair splits the 12 columns in half: the second widget starts at column 6 and is 6
        // wide and 8 high, the full height.
        EXPECT_EQ(read->boards[1].widgets[1].rect, GridRect(6, 0, 6, 8));
        // The older keys are only read.
        EXPECT_FALSE(store.defaults.contains("deck.deck1"));
    }
}

TEST(BoardDocument, migrationLeavesAnyStoredDocumentAlone)
{
    Store store;
    store.defaults.setInteger("widgetBoards", 5);
    // An older key that would normally set off the migration, so only the value already stored can
    // be what prevents it.
    store.defaults.setString("deck.deck1", "note,photos");
    BoardDocument::migrateIfNeeded(store.defaults);
    // A stored value of the wrong type still counts as present and must not be overwritten.
    EXPECT_EQ(store.defaults.storedInteger("widgetBoards"), 5);
    // Readers take it as an optional string, see nothing and show the standard boards.
    EXPECT_EQ(BoardDocument::shown(store.boards()), BoardDocument::standard());

    // A fresh store with a folder of its own, so the integer from above plays no part. Text that
    // is not JSON is left alone in the same way.
    Store again;
    again.defaults.setString("widgetBoards", "not json");
    BoardDocument::migrateIfNeeded(again.defaults);
    EXPECT_EQ(again.boards(), "not json");
}
