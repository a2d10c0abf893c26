/*
 * Checks a keyboard shortcut through its whole life: made from a key event, stored as JSON in the
 * settings, shown as a label and proposed to a desktop as a trigger text. A combo holds a key
 * code, a modifier mask and a key name, and the label and trigger use the mask and the name.
 * Reading is all or nothing: input that can't be read fully gives no combo, and the settings
 * reader then answers with the standard one.
 */
#include "Core/Triggers/HotKeyCombo.h"
#include "Core/Settings/Defaults.h"
#include "Core/Triggers/ShortcutTrigger.h"
#include "Support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// GoogleTest finds this overload through the argument's type and prints a failed combo as, for
// example, 2/6400/D.
static void PrintTo(const HotKeyCombo &combo, std::ostream *os)
{
    *os << combo.keyCode << '/' << combo.modifiers << '/' << combo.key.toStdString();
}

TEST(HotKeyCombo, storedFormRoundTripsAndReadsLeniently)
{
    const HotKeyCombo standard;
    // 6400 is 0x1900: Control 0x1000, Option 0x800 and Command 0x100. Shift would add 0x200, which
    // gives the 0x1B00 (6912) used below.
    EXPECT_EQ(standard, (HotKeyCombo{2, 6400, "D"}));
    EXPECT_EQ(HotKeyCombo::decode(standard.encode()), standard);
    const HotKeyCombo space{49, HotKeyCombo::Option, "Space"};
    EXPECT_EQ(HotKeyCombo::decode(space.encode()), space);

    struct Case
    {
        const char *name;
        QByteArray json;
        std::optional<HotKeyCombo> expected;
    };
    // Order and extra members don't matter, but all three members must be there with the right
    // type. The two numbers must be whole, and a negative key code is refused, not wrapped into
    // the unsigned field.
    const Case cases[] = {
        {"members in any order",
         R"({"key":"K","modifiers":6912,"keyCode":40})",
         HotKeyCombo{40, 0x1B00, "K"}},
        {"other members are ignored",
         R"({"keyCode":2,"modifiers":6400,"key":"D","v":1})",
         HotKeyCombo{}},
        {"missing key", R"({"keyCode":2,"modifiers":6400})", std::nullopt},
        {"missing modifiers", R"({"keyCode":2,"key":"D"})", std::nullopt},
        {"key code as text", R"({"keyCode":"2","modifiers":6400,"key":"D"})", std::nullopt},
        {"negative key code", R"({"keyCode":-1,"modifiers":6400,"key":"D"})", std::nullopt},
        {"fractional modifiers", R"({"keyCode":2,"modifiers":6400.5,"key":"D"})", std::nullopt},
        {"not an object", R"([2,6400,"D"])", std::nullopt},
        {"not JSON", "keyCode=2", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HotKeyCombo::decode(c.json), c.expected);
    }
}

TEST(HotKeyCombo, defaultsGiveTheStandardComboOnAnyFailure)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    EXPECT_EQ(HotKeyCombo::read(defaults), HotKeyCombo{});
    EXPECT_FALSE(defaults.contains("hotKey")) << "the default is never written back";

    // The same JSON as text, not data, is not the stored form.
    defaults.setString("hotKey", R"({"keyCode":40,"modifiers":256,"key":"K"})");
    EXPECT_EQ(HotKeyCombo::read(defaults), HotKeyCombo{});

    // The two valid numbers must not be combined with the standard key name; one missing member
    // discards the stored combo as a whole.
    defaults.setData("hotKey", R"({"keyCode":40,"modifiers":256})");
    EXPECT_EQ(HotKeyCombo::read(defaults), HotKeyCombo{});
    EXPECT_TRUE(defaults.storedData("hotKey")) << "an unreadable value is left in place";

    defaults.setData("hotKey", R"({"keyCode":40,"modifiers":256,"key":"K"})");
    EXPECT_EQ(HotKeyCombo::read(defaults), (HotKeyCombo{40, 256, "K"}));
}

TEST(HotKeyCombo, labelListsModifiersInTheFixedOrder)
{
    struct Case
    {
        const char *name;
        HotKeyCombo combo;
        QString label;
    };
    // The order is Ctrl, Alt, Shift, Super, whatever the mask's value: 0x300 reads Shift+Super.
    // Keys stored as glyphs are shown as words, so the stored form and the label can differ.
    const Case cases[] = {
        {"default", {}, u"Ctrl+Alt+Super+D"_s},
        {"all four", {40, 0x1B00, "K"}, u"Ctrl+Alt+Shift+Super+K"_s},
        {"shift and command", {0, 0x300, "A"}, u"Shift+Super+A"_s},
        {"option alone", {49, 0x800, "Space"}, u"Alt+Space"_s},
        {"stored glyphs read as words", {36, 0x1000, u"↩"_s}, u"Ctrl+Return"_s},
        {"arrow", {123, 0x100, u"←"_s}, u"Super+Left"_s},
        {"forward delete", {117, 0x1800, u"⌦"_s}, u"Ctrl+Alt+Delete"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.combo.label(), c.label);
    }
}

TEST(HotKeyCombo, keyEventNamesTheKey)
{
    struct Case
    {
        const char *name;
        quint16 keyCode;
        Qt::KeyboardModifiers flags;
        std::optional<QString> character;
        std::optional<HotKeyCombo> expected;
    };
    // Control maps to 0x1000 and Meta to 0x100, so the cases using this pair expect 0x1100.
    const Qt::KeyboardModifiers controlCommand = Qt::ControlModifier | Qt::MetaModifier;
    // A combo needs Control, Alt or Meta; Shift may only join them. The name is sought in three
    // steps: the table by key code, then a single printable character in upper case, then "Key"
    // with the code. The table has to come first, or Return would be judged by its control
    // character "\r" and end up as "Key 36".
    const Case cases[] = {
        {"shift alone is not enough", 0, Qt::ShiftModifier, "a", std::nullopt},
        {"no modifiers", 0, {}, "a", std::nullopt},
        {"letters are upper-cased",
         0,
         Qt::ShiftModifier | Qt::AltModifier,
         "a",
         HotKeyCombo{0, 0xA00, "A"}},
        {"the table names space", 49, Qt::AltModifier, " ", HotKeyCombo{49, 0x800, "Space"}},
        {"the table names F5", 96, Qt::MetaModifier, std::nullopt, HotKeyCombo{96, 0x100, "F5"}},
        {"the table comes before the character",
         36,
         Qt::ControlModifier,
         "\r",
         HotKeyCombo{36, 0x1000, u"↩"_s}},
        {"no character", 105, controlCommand, std::nullopt, HotKeyCombo{105, 0x1100, "Key 105"}},
        {"a private-use glyph",
         105,
         controlCommand,
         QString(QChar(0xF710)),
         HotKeyCombo{105, 0x1100, "Key 105"}},
        {"a control character", 71, controlCommand, "\x1b", HotKeyCombo{71, 0x1100, "Key 71"}},
        {"two characters", 33, controlCommand, "ab", HotKeyCombo{33, 0x1100, "Key 33"}},
        {"other layouts' letters", 41, controlCommand, u"ö"_s, HotKeyCombo{41, 0x1100, u"Ö"_s}},
        {"keypad and lock flags are ignored",
         2,
         Qt::ControlModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier,
         "d",
         HotKeyCombo{2, 0x1000, "D"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HotKeyCombo::fromKeyEvent(c.keyCode, c.flags, c.character), c.expected);
    }
}

// What a Wayland desktop is offered: modifiers and keysym names of the
// freedesktop shortcuts form.
TEST(HotKeyCombo, proposedToTheDesktopInTheShortcutsForm)
{
    struct Case
    {
        HotKeyCombo combo;
        QString trigger;
    };
    // Modifiers come in the order CTRL, ALT, SHIFT, LOGO. Letters go out in lower case although
    // the combo stores them in upper case, and glyphs become keysym names, so "K" turns into k and
    // "←" into Left.
    const Case cases[] = {
        {HotKeyCombo{}, u"CTRL+ALT+LOGO+d"_s},
        {{40, HotKeyCombo::Control | HotKeyCombo::Shift, "K"}, u"CTRL+SHIFT+k"_s},
        {{49, HotKeyCombo::Option, "Space"}, u"ALT+space"_s},
        {{122, HotKeyCombo::Command, "F1"}, u"LOGO+F1"_s},
        {{123, HotKeyCombo::Control, "←"}, u"CTRL+Left"_s},
        {{29, HotKeyCombo::Control, "0"}, u"CTRL+0"_s},
        // A key named by its code only, or typing a non-ASCII letter, has no
        // name the desktop would read: nothing is proposed.
        {{50, HotKeyCombo::Control, "Key 50"}, QString()},
        {{41, HotKeyCombo::Control, "Ö"}, QString()},
    };
    // These cases carry no name, so the key is printed to tell which one failed.
    for (const Case &c : cases)
        EXPECT_EQ(shortcutTrigger(c.combo), c.trigger) << c.combo.key.toStdString();
}
