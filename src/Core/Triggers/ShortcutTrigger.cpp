/*
 * Writes a key combination as text: the modifiers in a fixed order, each followed by a plus sign,
 * then the key's name. The name comes from a table by stored code or, failing that, from the
 * combination's own letter or digit; without a name there is no text at all.
 */
#include "Core/Triggers/ShortcutTrigger.h"

#include "Core/Triggers/HotKeyCombo.h"

namespace {

// Keys that type nothing readable, by stored code, as keysym names.
QString keysymOf(const HotKeyCombo &combo)
{
    struct Name
    {
        quint32 keyCode;
        const char *keysym;
    };
    static constexpr Name names[] = {
        {49, "space"}, {36, "Return"}, {48, "Tab"}, {51, "BackSpace"}, {117, "Delete"},
        {123, "Left"}, {124, "Right"}, {126, "Up"}, {125, "Down"},     {122, "F1"},
        {120, "F2"},   {99, "F3"},     {118, "F4"}, {96, "F5"},        {97, "F6"},
        {98, "F7"},    {100, "F8"},    {101, "F9"}, {109, "F10"},      {103, "F11"},
        {111, "F12"},
    };
    // The code is tried before the key's text, so a key listed here gets its keysym name whatever
    // text the combination carries.
    for (const Name &entry : names) {
        if (entry.keyCode == combo.keyCode)
            return QString::fromLatin1(entry.keysym);
    }
    // Letters and digits are their own keysym names, letters in lower case.
    if (combo.key.size() == 1 && combo.key.at(0).isLetterOrNumber()
        && combo.key.at(0).unicode() < 0x80)
        return combo.key.toLower();
    // Punctuation and non-ASCII letters end here, and the caller then gives up the whole trigger.
    return {};
}

} // namespace

QString shortcutTrigger(const HotKeyCombo &combo)
{
    const QString key = keysymOf(combo);
    if (key.isEmpty())
        return {};
    QString trigger;
    if (combo.modifiers & HotKeyCombo::Control)
        trigger += QStringLiteral("CTRL+");
    if (combo.modifiers & HotKeyCombo::Option)
        trigger += QStringLiteral("ALT+");
    if (combo.modifiers & HotKeyCombo::Shift)
        trigger += QStringLiteral("SHIFT+");
    if (combo.modifiers & HotKeyCombo::Command)
        trigger += QStringLiteral("LOGO+");
    return trigger + key;
}
