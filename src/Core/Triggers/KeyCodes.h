#pragma once

#include <Qt>

#include <optional>

// The one table between the stored, layout-independent key codes of the hot
// key and this platform's key codes: X key codes (evdev + 8, as Xorg and
// XWayland number them) and, where the key has one, its Qt key.
struct KeyCodes
{
    struct Row
    {
        quint16 keyCode; // the stored code
        quint8 xKeyCode;
        Qt::Key qtKey; // Qt::Key_unknown where the key types a layout-dependent character
    };

    static const Row *begin();
    static const Row *end();

    static std::optional<quint16> fromXKeyCode(quint32 xKeyCode);
    static std::optional<quint8> toXKeyCode(quint32 keyCode);
    // For key events without a native scan code (platforms other than X11).
    static std::optional<quint16> fromQtKey(int qtKey);
    // Modifier and lock keys: pressed alone, they are part of a combination
    // still being pressed, never a key of their own.
    static bool isModifier(int qtKey);

    static constexpr quint16 Escape = 53;
};
