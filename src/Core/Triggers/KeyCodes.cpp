/*
 * Translates key codes through one constant table: an X key code or a Qt key to the stored code,
 * and a stored code back to its X key code. Each lookup walks the rows in order and takes the
 * first match; a key without a row gives an empty optional. The X key code is the exact way in,
 * while the Qt key serves events that lack one and cannot reach the rows marked Key_unknown. The
 * modifier test stands apart from the table and goes by the Qt key alone.
 */
#include "Core/Triggers/KeyCodes.h"

#include <algorithm>

using Row = KeyCodes::Row;

// Character keys carry their US-layout Qt key only as a fallback for events
// without a scan code; on X11 the scan code decides.
static constexpr Row s_rows[] = {
    // letters
    {0, 38, Qt::Key_A},
    {11, 56, Qt::Key_B},
    {8, 54, Qt::Key_C},
    {2, 40, Qt::Key_D},
    {14, 26, Qt::Key_E},
    {3, 41, Qt::Key_F},
    {5, 42, Qt::Key_G},
    {4, 43, Qt::Key_H},
    {34, 31, Qt::Key_I},
    {38, 44, Qt::Key_J},
    {40, 45, Qt::Key_K},
    {37, 46, Qt::Key_L},
    {46, 58, Qt::Key_M},
    {45, 57, Qt::Key_N},
    {31, 32, Qt::Key_O},
    {35, 33, Qt::Key_P},
    {12, 24, Qt::Key_Q},
    {15, 27, Qt::Key_R},
    {1, 39, Qt::Key_S},
    {17, 28, Qt::Key_T},
    {32, 30, Qt::Key_U},
    {9, 55, Qt::Key_V},
    {13, 25, Qt::Key_W},
    {7, 53, Qt::Key_X},
    {16, 29, Qt::Key_Y},
    {6, 52, Qt::Key_Z},
    // digits row
    {18, 10, Qt::Key_1},
    {19, 11, Qt::Key_2},
    {20, 12, Qt::Key_3},
    {21, 13, Qt::Key_4},
    {23, 14, Qt::Key_5},
    {22, 15, Qt::Key_6},
    {26, 16, Qt::Key_7},
    {28, 17, Qt::Key_8},
    {25, 18, Qt::Key_9},
    {29, 19, Qt::Key_0},
    {27, 20, Qt::Key_Minus},
    {24, 21, Qt::Key_Equal},
    // punctuation
    {33, 34, Qt::Key_BracketLeft},
    {30, 35, Qt::Key_BracketRight},
    {41, 47, Qt::Key_Semicolon},
    {39, 48, Qt::Key_Apostrophe},
    {50, 49, Qt::Key_QuoteLeft},
    {42, 51, Qt::Key_Backslash},
    {43, 59, Qt::Key_Comma},
    {47, 60, Qt::Key_Period},
    {44, 61, Qt::Key_Slash},
    {10, 94, Qt::Key_unknown}, // the extra key beside the left Shift on ISO keyboards
    // editing and navigation
    {36, 36, Qt::Key_Return},
    {48, 23, Qt::Key_Tab},
    {49, 65, Qt::Key_Space},
    {51, 22, Qt::Key_Backspace},
    {53, 9, Qt::Key_Escape},
    {117, 119, Qt::Key_Delete},
    {114, 118, Qt::Key_Insert},
    {115, 110, Qt::Key_Home},
    {119, 115, Qt::Key_End},
    {116, 112, Qt::Key_PageUp},
    {121, 117, Qt::Key_PageDown},
    {123, 113, Qt::Key_Left},
    {124, 114, Qt::Key_Right},
    {126, 111, Qt::Key_Up},
    {125, 116, Qt::Key_Down},
    // function keys
    {122, 67, Qt::Key_F1},
    {120, 68, Qt::Key_F2},
    {99, 69, Qt::Key_F3},
    {118, 70, Qt::Key_F4},
    {96, 71, Qt::Key_F5},
    {97, 72, Qt::Key_F6},
    {98, 73, Qt::Key_F7},
    {100, 74, Qt::Key_F8},
    {101, 75, Qt::Key_F9},
    {109, 76, Qt::Key_F10},
    {103, 95, Qt::Key_F11},
    {111, 96, Qt::Key_F12},
    {105, 191, Qt::Key_F13},
    {107, 192, Qt::Key_F14},
    {113, 193, Qt::Key_F15},
    {106, 194, Qt::Key_F16},
    {64, 195, Qt::Key_F17},
    {79, 196, Qt::Key_F18},
    {80, 197, Qt::Key_F19},
    {90, 198, Qt::Key_F20},
    // keypad: its Qt keys match the main keys, so only the scan code tells them apart
    {82, 90, Qt::Key_unknown},
    {83, 87, Qt::Key_unknown},
    {84, 88, Qt::Key_unknown},
    {85, 89, Qt::Key_unknown},
    {86, 83, Qt::Key_unknown},
    {87, 84, Qt::Key_unknown},
    {88, 85, Qt::Key_unknown},
    {89, 79, Qt::Key_unknown},
    {91, 80, Qt::Key_unknown},
    {92, 81, Qt::Key_unknown},
    {65, 91, Qt::Key_unknown},
    {67, 63, Qt::Key_unknown},
    {69, 86, Qt::Key_unknown},
    {75, 106, Qt::Key_unknown},
    {76, 104, Qt::Key_Enter},
    {78, 82, Qt::Key_unknown},
    {81, 125, Qt::Key_unknown},
};

// The rows are constants with static storage, so these pointers stay valid for the whole run and
// callers may loop over the table with them.
const Row *KeyCodes::begin()
{
    return std::begin(s_rows);
}

const Row *KeyCodes::end()
{
    return std::end(s_rows);
}

// X key code 38 gives stored code 0, the A key. Zero is a real code, so test the result with
// has_value() and never by its number.
std::optional<quint16> KeyCodes::fromXKeyCode(quint32 xKeyCode)
{
    const auto row = std::find_if(begin(), end(), [&](const Row &r) {
        // Compared at 32 bits, so a scan code above 255 matches nothing instead of being cut down
        // to some other key.
        return r.xKeyCode == xKeyCode;
    });
    return row == end() ? std::nullopt : std::optional<quint16>(row->keyCode);
}

// The way back: stored code 53 gives X key code 9. A new row must repeat neither code, since the
// first match wins and a trip there and back would end on another key.
std::optional<quint8> KeyCodes::toXKeyCode(quint32 keyCode)
{
    const auto row = std::find_if(begin(), end(), [&](const Row &r) {
        return r.keyCode == keyCode;
    });
    return row == end() ? std::nullopt : std::optional<quint8>(row->xKeyCode);
}

std::optional<quint16> KeyCodes::fromQtKey(int qtKey)
{
    // Many rows hold Key_unknown, so a search for it would stop at the first of them and report
    // stored code 10 for a key nobody can name.
    if (qtKey == Qt::Key_unknown)
        return std::nullopt;
    // Return gives 36 and the keypad's Enter 76, because Qt names them apart. A keypad digit
    // arrives as Key_1 and the like, so it gives the code of the digits row.
    const auto row = std::find_if(begin(), end(), [&](const Row &r) { return r.qtKey == qtKey; });
    return row == end() ? std::nullopt : std::optional<quint16>(row->keyCode);
}

// Takes a Qt key, not a stored code. None of these keys has a row in the table, so the lookups
// above find nothing for them.
bool KeyCodes::isModifier(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}
