/*
 * Converts a global shortcut between its stored JSON, a key press and the text shown to the user.
 * A key press is reduced to the struct's own modifier masks and a key name, taken from the fixed
 * table, the typed character or the key code, in that order. That name is stored as it is, and
 * label() swaps glyphs for words only when displaying. Decoding accepts a combination only when
 * its three members have the right type and range.
 */
#include "Core/Triggers/HotKeyCombo.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <limits>

HotKeyCombo HotKeyCombo::read(const Defaults &defaults)
{
    return decode(defaults.data(SettingKey::hotKey)).value_or(HotKeyCombo{});
}

static std::optional<quint32> unsignedMember(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // JSON numbers arrive as doubles. The range is tested first so that the cast is defined, and
    // the cast then exposes fractions: 2.5 becomes 2, differs and is refused.
    if (number < 0 || number > std::numeric_limits<quint32>::max() || number != qint64(number))
        return std::nullopt;
    return quint32(number);
}

std::optional<HotKeyCombo> HotKeyCombo::decode(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Malformed JSON gives a null document, which is not an object, so it needs no separate error
    // check.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const std::optional<quint32> keyCode = unsignedMember(object, QStringLiteral("keyCode"));
    const std::optional<quint32> modifiers = unsignedMember(object, QStringLiteral("modifiers"));
    const QJsonValue key = object.value(QStringLiteral("key"));
    if (!keyCode || !modifiers || !key.isString())
        return std::nullopt;
    return HotKeyCombo{*keyCode, *modifiers, key.toString()};
}

QByteArray HotKeyCombo::encode() const
{
    // Widened because QJsonValue has no constructor for quint32 and the choice among the others
    // would be ambiguous; qint64 holds its full range.
    const QJsonObject object{{QStringLiteral("keyCode"), qint64(keyCode)},
                             {QStringLiteral("modifiers"), qint64(modifiers)},
                             {QStringLiteral("key"), key}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QString> HotKeyCombo::fixedName(quint32 keyCode)
{
    struct Name
    {
        quint32 keyCode;
        const char16_t *name;
    };
    static constexpr Name names[] = {
        {49, u"Space"}, {36, u"↩"},    {48, u"⇥"},    {51, u"⌫"},   {117, u"⌦"},  {123, u"←"},
        {124, u"→"},    {126, u"↑"},   {125, u"↓"},   {122, u"F1"}, {120, u"F2"}, {99, u"F3"},
        {118, u"F4"},   {96, u"F5"},   {97, u"F6"},   {98, u"F7"},  {100, u"F8"}, {101, u"F9"},
        {109, u"F10"},  {103, u"F11"}, {111, u"F12"},
    };
    for (const Name &entry : names) {
        if (entry.keyCode == keyCode)
            return QString::fromUtf16(entry.name);
    }
    return std::nullopt;
}

// Control characters, the space and private-use glyphs (function keys) name nothing.
static bool isReadable(const QString &text)
{
    // Goes by whole code points, so a character stored as a surrogate pair is judged by its own
    // category.
    for (const char32_t scalar : text.toUcs4()) {
        if (scalar == U' ')
            return false;
        const QChar::Category category = QChar::category(scalar);
        if (category == QChar::Other_Control || category == QChar::Other_PrivateUse)
            return false;
    }
    return true;
}

std::optional<HotKeyCombo> HotKeyCombo::fromKeyEvent(quint16 keyCode,
                                                     Qt::KeyboardModifiers flags,
                                                     const std::optional<QString> &character)
{
    quint32 modifiers = 0;
    if (flags & Qt::ControlModifier)
        modifiers |= Control;
    if (flags & Qt::AltModifier)
        modifiers |= Option;
    if (flags & Qt::MetaModifier)
        modifiers |= Command;
    if (flags & Qt::ShiftModifier)
        modifiers |= Shift;
    // Shift alone is not enough, since it would claim ordinary typing of capitals.
    if (!(modifiers & (Control | Option | Command)))
        return std::nullopt;

    QString name;
    // The table comes first because these keys may also type something, such as a space or a
    // control character, that makes no usable name.
    if (const std::optional<QString> fixed = fixedName(keyCode)) {
        name = *fixed;
    } else if (character) {
        const QString upper = character->toUpper();
        // Upper-casing can lengthen the text: "ß" becomes "SS", which is two characters, so such a
        // key falls through to the numbered name.
        if (upper.toUcs4().size() == 1 && isReadable(upper))
            name = upper;
    }
    // Gives every combination a visible name, for example "Key 10" for code 10 without a usable
    // character.
    if (name.isEmpty())
        name = QStringLiteral("Key ") + QString::number(keyCode);
    return HotKeyCombo{keyCode, modifiers, name};
}

// Stored names of the fixed keys are glyphs; this desktop writes them as words.
static QString keyWord(const QString &key)
{
    struct Word
    {
        const char16_t *glyph;
        const char *word;
    };
    static constexpr Word words[] = {
        {u"↩", "Return"},
        {u"⇥", "Tab"},
        {u"⌫", "Backspace"},
        {u"⌦", "Delete"},
        {u"←", "Left"},
        {u"→", "Right"},
        {u"↑", "Up"},
        {u"↓", "Down"},
    };
    for (const Word &entry : words) {
        if (key == QStringView(entry.glyph))
            return QString::fromLatin1(entry.word);
    }
    // Letters, "Space" and the F keys are already readable and pass through unchanged.
    return key;
}

// The modifiers appear in a fixed order, whatever order they were pressed in: 0x1200 with "↩"
// reads "Ctrl+Shift+Return".
QString HotKeyCombo::label() const
{
    QStringList parts;
    if (modifiers & Control)
        parts.append(QStringLiteral("Ctrl"));
    if (modifiers & Option)
        parts.append(QStringLiteral("Alt"));
    if (modifiers & Shift)
        parts.append(QStringLiteral("Shift"));
    if (modifiers & Command)
        parts.append(QStringLiteral("Super"));
    parts.append(keyWord(key));
    return parts.join(u'+');
}
