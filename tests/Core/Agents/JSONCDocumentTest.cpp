/*
 * Pins down the JSONC parser and the edits made through it with tables of small texts. Parsing is
 * tested first for what it accepts and then for the tree and tokens it gives. Edits are spliced
 * into the source text and compared byte for byte, and the result is parsed again to see that it
 * agrees with the same edit applied to plain values. The last tests use JSONEdit on its own,
 * without text.
 */
#include "Core/Agents/JSONCDocument.h"
#include "Core/Agents/JSONEdit.h"

#include "Support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

// nested(2) gives {"a":[[]]}: the count leaves out the top object. It must be at least 1, since
// with 0 the key would have no value.
static QByteArray nested(int containers)
{
    return "{\"a\":" + QByteArray(containers, '[') + QByteArray(containers, ']') + '}';
}

TEST(JSONCDocument, acceptsJSONWithCommentsAndRefusesTheRest)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        TrailingCommas commas;
        bool valid;
    };
    // The pair of depth cases marks the limit: 512 containers below the top pass, 513 do not. The
    // text with the no-break space is split into two literals because a hex escape takes in all
    // hex digits that follow, so the 1 would otherwise become part of it.
    const Case cases[] = {
        {"literals, negatives, exponents and escapes",
         R"({"t": true, "f": false, "n": null, "m": -12.5, "e": 1e-3, "E": 2E+2, "s": "a\"\\\/\u00e9\n"})",
         TrailingCommas::Refused,
         true},
        {"line and block comments",
         "// top\n{ /* a */ \"a\": 1 // b\n, \"c\": [] }\n",
         TrailingCommas::Refused,
         true},
        {"carriage returns and tabs separate tokens",
         "{\r\n\t\"a\":\t1\r\n}",
         TrailingCommas::Refused,
         true},
        {"empty object", "{}", TrailingCommas::Refused, true},
        {"capitalised True", R"({"a": True})", TrailingCommas::Refused, false},
        {"single-quoted string", R"({"a": 'x'})", TrailingCommas::Refused, false},
        {"hexadecimal number", R"({"a": 0x10})", TrailingCommas::Refused, false},
        {"lone slash", R"({"a": 1 / })", TrailingCommas::Refused, false},
        {"unterminated block comment", "{\"a\": 1 /* open", TrailingCommas::Refused, false},
        {"unterminated string", "{\"a\": \"open}", TrailingCommas::Refused, false},
        {"form feed between tokens", "{\"a\":\f1}", TrailingCommas::Refused, false},
        {"no-break space between tokens",
         "{\"a\":\xc2\xa0"
         "1}",
         TrailingCommas::Refused,
         false},
        {"byte-order mark", "\xef\xbb\xbf{}", TrailingCommas::Refused, false},
        {"broken UTF-8", "{\"a\": \"\xff\"}", TrailingCommas::Refused, false},
        {"top level is a list", "[]", TrailingCommas::Refused, false},
        {"something after the top level", "{} {}", TrailingCommas::Refused, false},
        {"missing comma", R"({"a": 1 "b": 2})", TrailingCommas::Refused, false},
        {"missing colon", R"({"a" 1})", TrailingCommas::Refused, false},
        {"number as key", R"({1: 1})", TrailingCommas::Refused, false},
        {"empty file", "", TrailingCommas::Refused, false},
        {"only a comment", "// nothing\n", TrailingCommas::Refused, false},
        {"a trailing comma where refused", R"({"a": [1, 2,]})", TrailingCommas::Refused, false},
        {"trailing commas where accepted",
         R"({"a": [1, 2,], "b": 1,})",
         TrailingCommas::Accepted,
         true},
        {"a lone comma is no trailing comma", R"({"a": [,]})", TrailingCommas::Accepted, false},
        {"512 containers below the top", nested(512), TrailingCommas::Refused, true},
        {"513 containers below the top", nested(513), TrailingCommas::Refused, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const JSONCOutcome<JSONCDocument> parsed = JSONCDocument::parse(c.text, c.commas);
        // Compares acceptance alone; which error a refused text gives is not checked here.
        EXPECT_EQ(parsed.ok(), c.valid);
    }
}

TEST(JSONCDocument, treeKeepsPositionsValuesAndDuplicates)
{
    const QString text = QStringLiteral("{\"é\": [1, {\"x\": 2, \"x\": 3}], \"b\": \"/\"}");
    const JSONCOutcome<JSONCDocument> parsed = JSONCDocument::parse(text.toUtf8(),
                                                                    TrailingCommas::Refused);
    ASSERT_TRUE(parsed.ok());
    const JSONCDocument::Node &root = parsed->root();
    ASSERT_EQ(root.members.size(), 2u);
    // The root's own keys differ. The flag comes from the repeated "x" two levels down, so it
    // covers everything below a node.
    EXPECT_TRUE(root.containsDuplicate);
    EXPECT_EQ(*root.members[0].key, QStringLiteral("é"));
    // This is a token index, not a text offset. Counting from the opening brace as 0, the list's
    // closing bracket is token 15 and the comma after it 16, while in the text that comma stands
    // at offset 27.
    EXPECT_EQ(root.members[0].comma, std::optional<qsizetype>(16));
    EXPECT_FALSE(root.members[1].comma);
    // The number 1 beside the object holds no repeated key, so the flag travels up to the
    // containers and not across to neighbours.
    EXPECT_FALSE(root.members[0].value.members[0].value.containsDuplicate);
    EXPECT_TRUE(root.members[0].value.members[1].value.containsDuplicate);
    // Ranges are UTF-16: the key is three units long.
    EXPECT_EQ(parsed->tokens()[1].text, QStringLiteral("\"é\""));
    EXPECT_EQ(parsed->tokens()[1].location, 1);
    // Two quotes and one letter. In UTF-8 the same key takes four bytes, so a byte count would
    // show up here.
    EXPECT_EQ(parsed->tokens()[1].length, 3);
    // The later of two repeated keys wins.
    EXPECT_EQ(parsed->object().value("é").toArray().at(1).toObject().value("x").toInt(), 3);
    EXPECT_EQ(parsed->object().value("b").toString(), "/");
}

// The map sorts its keys, so new members come out in key order and not in the order written in a
// test: c then b is inserted as b then c.
static JSONEdit fields(std::map<QString, JSONEdit> edits)
{
    return JSONEdit::withFields(std::move(edits));
}

// No existing element is edited; the value is put after the last one.
static JSONEdit appending(const QJsonValue &value)
{
    return JSONEdit::withElements({}, value);
}

// Positions are those of the list before the edit, so removing one element does not shift the
// others. A position given twice counts once.
static JSONEdit removing(std::initializer_list<qsizetype> positions)
{
    std::map<qsizetype, JSONEdit> edits;
    for (qsizetype position : positions)
        edits.emplace(position, JSONEdit::remove());
    return JSONEdit::withElements(std::move(edits));
}

// Whatever an edit does not concern has to come through unchanged, including comments, blank
// lines, line endings and odd spacing. Expected texts are therefore written out in full, down to
// spaces that are left behind.
TEST(JSONCDocument, splicesChangesAndKeepsTheRestByteForByte)
{
    struct Case
    {
        const char *name;
        QByteArray before;
        JSONEdit edit;
        QByteArray after;
        // Left out by the cases that need no trailing comma; the same setting serves both parses
        // in the loop.
        TrailingCommas commas = TrailingCommas::Refused;
    };
    // Where the closer stands on its own line, a new entry goes one unit deeper than the closer:
    // four spaces lead to six, one tab to two tabs. Removing the last of [1, 2, 3] takes the comma
    // after the 2 but leaves the space, giving [1, 2 ]. Removing the middle one takes its own
    // comma and the space after it, giving [1, 3]. Comments outlive the entry they stood in or
    // beside.
    const Case cases[] = {
        {"comments and blank lines around an appended entry stay",
         "// settings\n{\n  /* keep */\n  \"a\": [\n    1\n  ],\n\n  // tail\n  \"b\": 2\n}\n",
         fields({{"a", appending(2)}}),
         "// settings\n{\n  /* keep */\n  \"a\": [\n    1,\n    2\n  ],\n\n  // tail\n  \"b\": "
         "2\n}\n"},
        {"a list on the first line gets the comma with no space",
         "{\"a\": [1, 2]}",
         fields({{"a", appending(3)}}),
         "{\"a\": [1, 2,3]}"},
        {"several new keys on the first line are joined by comma and space",
         "{\"a\": 1}",
         fields({{"c", JSONEdit::set(3)}, {"b", JSONEdit::set(2)}}),
         "{\"a\": 1,\"b\": 2, \"c\": 3}"},
        {"closer alone on a line indented by four spaces",
         "{\n  \"a\": [\n      1\n    ]\n}",
         fields({{"a", appending(2)}}),
         "{\n  \"a\": [\n      1,\n      2\n    ]\n}"},
        {"a tab in the closer's indentation makes the unit a tab",
         "{\n\t\"a\": [\n\t\t1\n\t]\n}",
         fields({{"a", appending(2)}}),
         "{\n\t\"a\": [\n\t\t1,\n\t\t2\n\t]\n}"},
        {"carriage return and line feed line breaks",
         "{\r\n  \"a\": 1\r\n}\r\n",
         fields({{"b", JSONEdit::set(QJsonObject{{"k", "v/w"}})}}),
         "{\r\n  \"a\": 1,\r\n  \"b\": {\"k\":\"v/w\"}\r\n}\r\n"},
        {"removing the last element drops the comma before it; spaces stay",
         "{\"a\": [1, 2, 3]}",
         fields({{"a", removing({2})}}),
         "{\"a\": [1, 2 ]}"},
        {"removing a middle element takes its comma and the blanks after it along",
         "{\"a\": [1, 2, 3]}",
         fields({{"a", removing({1})}}),
         "{\"a\": [1, 3]}"},
        {"a comment inside a removed element stays",
         "{\"a\": [1, {\"x\" /* why */ : 2}]}",
         fields({{"a", removing({1})}}),
         "{\"a\": [1  /* why */ ]}"},
        {"a removed key and its comma go; the comment beside it stays",
         "{\n  \"a\": 1, // one\n  \"b\": 2\n}",
         fields({{"a", JSONEdit::remove()}}),
         "{\n   // one\n  \"b\": 2\n}"},
        {"setting a value keeps the text around it",
         "{ \"a\" : 1 /* x */ , \"b\": true }",
         fields({{"a", JSONEdit::set("it's /")}}),
         "{ \"a\" : \"it's /\" /* x */ , \"b\": true }"},
        {"an insertion into a Cursor list with a trailing comma keeps one",
         "{\"a\": [\n  1,\n]}",
         fields({{"a", appending(2)}}),
         "{\"a\": [\n  1,\n  2,\n]}",
         TrailingCommas::Accepted},
        {"appending to an empty list", "{\"a\": []}", fields({{"a", appending(1)}}), "{\"a\": [1]}"},
        {"a new key with a value that is removed adds nothing",
         "{\"a\": 1}",
         fields({{"z", JSONEdit::remove()}}),
         "{\"a\": 1}"},
        {"edits beyond the last element are ignored",
         "{\"a\": [1]}",
         fields({{"a", removing({5})}}),
         "{\"a\": [1]}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const JSONCOutcome<JSONCDocument> parsed = JSONCDocument::parse(c.before, c.commas);
        // Has to stop the test on failure, as the lines below dereference the result.
        ASSERT_TRUE(parsed.ok());
        const JSONCOutcome<QByteArray> after = parsed->applying(c.edit);
        ASSERT_TRUE(after.ok()) << int(after.error());
        // Exact bytes show the layout, which a comparison of parsed values could not see.
        EXPECT_EQ(*after, c.after);
        // The text says what the parsed edit says.
        const JSONCOutcome<JSONCDocument> reparsed = JSONCDocument::parse(*after, c.commas);
        // Parsed with the case's own comma setting, because a text that keeps its trailing comma
        // would be refused under the other one.
        ASSERT_TRUE(reparsed.ok());
        EXPECT_EQ(QJsonValue(reparsed->object()), *c.edit.applying(QJsonValue(parsed->object())));
    }
}

// Parsing accepts repeated keys; it is the edit that fails, and only when it meets one. With two
// members of the same name it would be unclear which is meant.
TEST(JSONCDocument, editsMeetingRepeatedKeysAreRefused)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        JSONEdit edit;
    };
    // A repeated key also blocks the edit when it lies inside the value to be replaced or removed,
    // at whatever depth the cases put it. The last two cases hold no repeated key: an edit of the
    // wrong kind for its container gives the same error, even an object edit with no fields.
    const Case cases[] = {
        {"setting a key that is repeated", R"({"a": 1, "a": 2})", fields({{"a", JSONEdit::set(3)}})},
        {"setting a value that holds a repeated key",
         R"({"a": {"x": 1, "x": 2}})",
         fields({{"a", JSONEdit::set(3)}})},
        {"removing a member that holds a repeated key",
         R"({"a": [{"x": 1, "x": 2}]})",
         fields({{"a", removing({0})}})},
        {"an object edit on a list", R"({"a": []})", fields({{"a", fields({})}})},
        {"a list edit on an object", R"({"a": {}})", fields({{"a", appending(1)}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const JSONCOutcome<JSONCDocument> parsed = JSONCDocument::parse(c.text,
                                                                        TrailingCommas::Refused);
        ASSERT_TRUE(parsed.ok());
        // The parse above succeeded, so the error belongs to applying.
        EXPECT_EQ(parsed->applying(c.edit).error(), JSONCError::RepeatedKey);
    }
    // A repeated key that the edit does not touch is no obstacle.
    const JSONCOutcome<JSONCDocument> parsed = JSONCDocument::parse(R"({"a": 1, "a": 2, "b": []})",
                                                                    TrailingCommas::Refused);
    // Both "a" members stay in the text as they were, although a parsed object could keep just one
    // of them.
    EXPECT_EQ(*parsed->applying(fields({{"b", appending(1)}})), R"({"a": 1, "a": 2, "b": [1]})");
}

// The first argument is the length of the list. It lets the builder tell an edit that empties the
// list from one that leaves something behind.
TEST(JSONEdit, listEditCoversTheWholeList)
{
    const JSONEdit remove = JSONEdit::remove();
    // Nothing to change and nothing to append gives no edit at all, not an empty one.
    EXPECT_EQ(JSONEdit::list(2, {}, std::nullopt), std::nullopt);
    // Both of two elements go, so the edit becomes the removal of the list itself.
    EXPECT_EQ(JSONEdit::list(2, {{0, remove}, {1, remove}}, std::nullopt), remove);
    // The appended value keeps the list alive, so the same two removals stay element edits.
    EXPECT_EQ(JSONEdit::list(2, {{0, remove}, {1, remove}}, QJsonValue(3)),
              JSONEdit::withElements({{0, remove}, {1, remove}}, QJsonValue(3)));
    // One of two elements remains, so there is no shortening either.
    EXPECT_EQ(JSONEdit::list(2, {{1, remove}}, std::nullopt), JSONEdit::withElements({{1, remove}}));
}

// Applies edits to plain values, the route the document tests use as their yardstick for spliced
// text.
TEST(JSONEdit, applyingToParsedValues)
{
    struct Case
    {
        const char *name;
        // No value here means that the member is absent, which is not the same as a JSON null.
        std::optional<QJsonValue> before;
        JSONEdit edit;
        // No value means that the edit removed it.
        std::optional<QJsonValue> after;
    };
    const QJsonObject object{{"a", 1}, {"b", QJsonArray{1, 2, 3}}};
    // Fields on a number drop the number and start from an empty object, and removing "b" from
    // nothing is harmless. In the last case [1, 2, 3] loses position 0, has 9 set at position 2
    // and gains 4, which gives [2, 9, 4]; position 2 still means the old third element after the
    // removal.
    const Case cases[] = {
        {"set replaces", QJsonValue(1), JSONEdit::set("x"), QJsonValue("x")},
        {"remove gives nothing", QJsonValue(1), JSONEdit::remove(), std::nullopt},
        {"fields on nothing start from an empty object",
         std::nullopt,
         fields({{"a", JSONEdit::set(1)}, {"b", JSONEdit::remove()}}),
         QJsonObject{{"a", 1}}},
        {"fields on a non-object start from an empty object",
         QJsonValue(7),
         fields({{"a", JSONEdit::set(1)}}),
         QJsonObject{{"a", 1}}},
        {"fields remove and set members",
         object,
         fields({{"a", JSONEdit::remove()}, {"c", JSONEdit::set(true)}}),
         QJsonObject{{"b", QJsonArray{1, 2, 3}}, {"c", true}}},
        {"elements drop, edit and append",
         object,
         fields({{"b",
                  JSONEdit::withElements({{0, JSONEdit::remove()}, {2, JSONEdit::set(9)}},
                                         QJsonValue(4))}}),
         QJsonObject{{"a", 1}, {"b", QJsonArray{2, 9, 4}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing the optionals covers both outcomes: a missing value equals a missing value
        // alone, never a null one.
        EXPECT_EQ(c.edit.applying(c.before), c.after);
    }
}
