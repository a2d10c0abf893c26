/*
 * Checks the table that ties a row's key code to an X key code and a Qt key, by walking the rows
 * and by looking up known keys. The walk proves that no code appears twice and that the lookups
 * agree with the row in both directions. Fixed examples then pin actual numbers, which a table
 * that is consistent but wrong would fail. The last test covers the Qt keys that count as
 * modifiers or locks.
 */
#include "Core/Triggers/KeyCodes.h"
#include "Core/Triggers/HotKeyCombo.h"

#include <QSet>

#include <gtest/gtest.h>

TEST(KeyCodes, tableMapsOneToOne)
{
    QSet<quint16> codes;
    QSet<quint8> xCodes;
    QSet<int> qtKeys;
    for (const KeyCodes::Row *row = KeyCodes::begin(); row != KeyCodes::end(); ++row) {
        SCOPED_TRACE(row->keyCode);
        // Looked up before the insert below, so a hit means that an earlier row already holds this
        // code. EXPECT rather than ASSERT lets the walk go on and report every clash in one run.
        EXPECT_FALSE(codes.contains(row->keyCode));
        EXPECT_FALSE(xCodes.contains(row->xKeyCode));
        EXPECT_GE(row->xKeyCode, 8) << "X key codes start at 8";
        codes.insert(row->keyCode);
        xCodes.insert(row->xKeyCode);
        // Rows without a Qt key share Qt::Key_unknown, so that value is exempt from the uniqueness
        // rule.
        if (row->qtKey != Qt::Key_unknown) {
            EXPECT_FALSE(qtKeys.contains(row->qtKey));
            qtKeys.insert(row->qtKey);
        }
        EXPECT_EQ(KeyCodes::fromXKeyCode(row->xKeyCode), row->keyCode);
        EXPECT_EQ(KeyCodes::toXKeyCode(row->keyCode), row->xKeyCode);
    }
    // Every key the label table names can be recorded.
    for (quint32 code = 0; code < 128; ++code) {
        if (HotKeyCombo::fixedName(code)) {
            EXPECT_TRUE(codes.contains(code)) << code;
        }
    }
}

TEST(KeyCodes, knownKeys)
{
    struct Case
    {
        const char *name;
        quint16 keyCode;
        quint8 xKeyCode;
        Qt::Key qtKey;
    };
    // The letter A has key code 0, so a lookup must report a miss as nullopt; 0 cannot serve as
    // "not found".
    const Case cases[] = {
        {"D, the default's key", 2, 40, Qt::Key_D},
        {"A", 0, 38, Qt::Key_A},
        {"Space", 49, 65, Qt::Key_Space},
        {"Escape ends recording", KeyCodes::Escape, 9, Qt::Key_Escape},
        {"F5", 96, 71, Qt::Key_F5},
        {"F13", 105, 191, Qt::Key_F13},
        {"left arrow", 123, 113, Qt::Key_Left},
        {"forward delete", 117, 119, Qt::Key_Delete},
        {"backspace", 51, 22, Qt::Key_Backspace},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyCodes::fromXKeyCode(c.xKeyCode), c.keyCode);
        EXPECT_EQ(KeyCodes::toXKeyCode(c.keyCode), c.xKeyCode);
        EXPECT_EQ(KeyCodes::fromQtKey(c.qtKey), c.keyCode);
    }
    EXPECT_EQ(KeyCodes::fromXKeyCode(37), std::nullopt) << "Control has no code of its own";
    EXPECT_EQ(KeyCodes::fromXKeyCode(133), std::nullopt) << "nor has Super";
    EXPECT_EQ(KeyCodes::fromQtKey(Qt::Key_unknown), std::nullopt);
    EXPECT_EQ(KeyCodes::toXKeyCode(0xFFFF), std::nullopt);
}

// The recorder and the display both pass over these: a shortcut is still
// being pressed, or a lock key changed.
TEST(KeyCodes, modifierAndLockKeys)
{
    for (int key : {Qt::Key_Shift,
                    Qt::Key_Control,
                    Qt::Key_Meta,
                    Qt::Key_Alt,
                    Qt::Key_AltGr,
                    Qt::Key_Super_L,
                    Qt::Key_Hyper_R,
                    Qt::Key_CapsLock,
                    Qt::Key_NumLock,
                    Qt::Key_ScrollLock})
        EXPECT_TRUE(KeyCodes::isModifier(key)) << std::hex << key;
    for (int key : {Qt::Key_D, Qt::Key_Escape, Qt::Key_Left, Qt::Key_Space, Qt::Key_F1})
        EXPECT_FALSE(KeyCodes::isModifier(key)) << std::hex << key;
}
