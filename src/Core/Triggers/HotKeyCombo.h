#pragma once

#include <QByteArray>
#include <QString>
#include <Qt>

#include <optional>

class Defaults;

// One global shortcut: the layout-independent key code, the modifier masks and
// the key's name. Stored as JSON data under "hotKey".
struct HotKeyCombo
{
    static constexpr quint32 Control = 0x1000;
    static constexpr quint32 Option = 0x800;
    static constexpr quint32 Shift = 0x200;
    static constexpr quint32 Command = 0x100; // the Super key
    static constexpr quint32 AllModifiers = Control | Option | Shift | Command;

    quint32 keyCode = 2;
    quint32 modifiers = Control | Option | Command;
    QString key = QStringLiteral("D");

    // The stored combination, or the default when it is missing or unreadable.
    static HotKeyCombo read(const Defaults &defaults);
    static std::optional<HotKeyCombo> decode(const QByteArray &json);
    QByteArray encode() const;

    // From a key press: none unless Control, Option or Command is held.
    // character is what the key types without modifiers.
    static std::optional<HotKeyCombo> fromKeyEvent(quint16 keyCode,
                                                   Qt::KeyboardModifiers flags,
                                                   const std::optional<QString> &character);
    // The fixed names of keys that type nothing readable.
    static std::optional<QString> fixedName(quint32 keyCode);

    // As this desktop writes keys: "Ctrl+Alt+Super+D".
    QString label() const;

    friend bool operator==(const HotKeyCombo &, const HotKeyCombo &) = default;
};
