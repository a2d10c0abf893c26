/*
 * Drives the global shortcut through a fake key grab and, for Wayland, a fake desktop shortcut,
 * and counts how often the toggle action runs. A combination comes from the settings or the
 * built-in default, is grabbed when the object is created, and can be replaced by set or by
 * recording a key press in one of our own windows. The tests compare four things that must stay in
 * step: the combination reported, the one grabbed, the one stored, and the signals sent. Presses
 * from either source then pass a filter that joins bursts into one.
 */
#include "Platform/HotKey.h"
#include "Core/Settings/Defaults.h"
#include "Support/Fakes/FakeDesktopShortcut.h"
#include "Support/Fakes/FakeKeyGrab.h"
#include "Support/QtPrinters.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Combo = FakeKeyGrab::Combo;

namespace {

struct Fixture
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    // Points into the object that hotKey owns, so it is valid only as long as hotKey lives.
    FakeKeyGrab *grab = nullptr;
    int toggles = 0;
    QList<HotKeyCombo> refused;
    std::unique_ptr<HotKey> hotKey;
    QLineEdit field; // one of our own windows, where the user types

    explicit Fixture(const std::function<void(FakeKeyGrab &)> &prepare = {})
    {
        auto fake = std::make_unique<FakeKeyGrab>();
        grab = fake.get();
        // Maps X11 scan codes to the character the key gives without modifiers. The recorder names
        // a key from it, so 45 becomes "K"; codes left out stand for keys that type nothing.
        grab->characters = {{38, "a"}, {40, "d"}, {45, "k"}, {65, " "}};
        // This has to come before the HotKey is made, because its constructor already tries to
        // grab the stored combination.
        if (prepare)
            prepare(*grab);
        hotKey = std::make_unique<HotKey>(
            defaults, [this] { ++toggles; }, std::move(fake));
    }

    void record()
    {
        hotKey->record([this](const HotKeyCombo &combo) { refused << combo; });
    }

    // A key press in our own window, as X11 delivers it.
    void press(int key, Qt::KeyboardModifiers modifiers, quint32 scanCode, const QString &text = {})
    {
        // The scan code goes in as the native one, which is what the recorder turns into a key
        // code. sendEvent delivers at once and passes the application's event filters first, so a
        // test can check the result on the next line.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
        QCoreApplication::sendEvent(&field, &event);
    }
};

const Qt::KeyboardModifiers controlAltSuper = Qt::ControlModifier | Qt::AltModifier
                                              | Qt::MetaModifier;

} // namespace

TEST(HotKey, storedComboIsGrabbedAtCreationAndNeverWrittenBack)
{
    Fixture f;
    EXPECT_EQ(f.hotKey->combo(), HotKeyCombo{});
    // The modifiers are a sum of bits: control 0x1000, option 0x800, command 0x100, and shift
    // 0x200 where used. The default is thus control, option and command with key code 2, the D
    // key.
    EXPECT_EQ(f.grab->grabbed, (Combo{2, 0x1900}));
    f.grab->press(1000);
    EXPECT_EQ(f.toggles, 1);
    EXPECT_FALSE(f.defaults.contains("hotKey"));

    // The stored value is read at creation, so it takes a second HotKey to see it.
    f.defaults.setData("hotKey", HotKeyCombo{40, 0x1100, "K"}.encode());
    HotKey second(
        f.defaults, [] {}, std::make_unique<FakeKeyGrab>());
    EXPECT_EQ(second.combo(), (HotKeyCombo{40, 0x1100, "K"}));
}

TEST(HotKey, comboTakenAtLaunchLeavesNoShortcutQuietly)
{
    Fixture f([](FakeKeyGrab &grab) { grab.taken << Combo{2, 0x1900}; });
    EXPECT_FALSE(f.grab->grabbed);
    // The combination is still reported although nothing is grabbed, and the settings stay
    // untouched by the failure.
    EXPECT_EQ(f.hotKey->combo(), HotKeyCombo{});
    EXPECT_FALSE(f.defaults.contains("hotKey"));
}

TEST(HotKey, setWritesOnlyWhatRegisters)
{
    struct Case
    {
        const char *name;
        bool taken;
        bool reserved;
        bool expected;
    };
    const Case cases[] = {
        {"free", false, false, true},
        {"held by another client", true, false, false},
        {"reserved by the desktop", false, true, false},
    };
    const HotKeyCombo wanted{40, 0x1100, "K"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f([&](FakeKeyGrab &grab) {
            if (c.taken)
                grab.taken << Combo{40, 0x1100};
            if (c.reserved)
                grab.reserved << Combo{40, 0x1100};
        });
        // Made after the constructor has run, so it counts only the signals that set sends.
        QSignalSpy changed(f.hotKey.get(), &HotKey::comboChanged);
        EXPECT_EQ(f.hotKey->set(wanted), c.expected);
        const HotKeyCombo now = c.expected ? wanted : HotKeyCombo{};
        EXPECT_EQ(f.hotKey->combo(), now);
        // After a refusal the old combination must be the one grabbed; a failed set may not leave
        // the user without a shortcut.
        EXPECT_EQ(f.grab->grabbed, (Combo{now.keyCode, now.modifiers}));
        EXPECT_EQ(changed.count(), c.expected ? 1 : 0);
        EXPECT_EQ(f.defaults.storedData("hotKey"),
                  c.expected ? std::optional<QByteArray>(wanted.encode()) : std::nullopt);
    }
}

TEST(HotKey, recordingTakesTheFirstComboWithControlOptionOrCommand)
{
    struct Case
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        std::optional<HotKeyCombo> recorded; // none: beep and keep recording
    };
    // Scan codes and stored key codes are two numberings: 65 becomes 49 for space, 45 becomes 40
    // for K. In the K case all four modifiers add up: 0x1000 + 0x800 + 0x200 + 0x100 = 0x1B00.
    // Shift alone does not qualify, as it would take a normal letter from the user. The Print key
    // fails although control is held, because its code has no counterpart.
    const Case cases[] = {
        {"option space", Qt::Key_Space, Qt::AltModifier, 65, HotKeyCombo{49, 0x800, "Space"}},
        {"command F5", Qt::Key_F5, Qt::MetaModifier, 71, HotKeyCombo{96, 0x100, "F5"}},
        {"a key that types nothing",
         Qt::Key_F13,
         Qt::ControlModifier | Qt::MetaModifier,
         191,
         HotKeyCombo{105, 0x1100, "Key 105"}},
        {"the level-0 character names the key",
         Qt::Key_K,
         controlAltSuper | Qt::ShiftModifier,
         45,
         HotKeyCombo{40, 0x1B00, "K"}},
        {"shift alone", Qt::Key_A, Qt::ShiftModifier, 38, std::nullopt},
        {"no modifier", Qt::Key_A, {}, 38, std::nullopt},
        {"a key outside the table", Qt::Key_Print, Qt::ControlModifier, 107, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.record();
        f.press(c.key, c.modifiers, c.scanCode);
        EXPECT_EQ(f.hotKey->isRecording(), !c.recorded);
        EXPECT_EQ(f.grab->beeps, c.recorded ? 0 : 1);
        // The callback is for combinations that could not be grabbed. A key that cannot be used
        // just beeps, and recording goes on.
        EXPECT_TRUE(f.refused.isEmpty());
        if (c.recorded) {
            EXPECT_EQ(f.hotKey->combo(), *c.recorded);
            EXPECT_EQ(f.defaults.storedData("hotKey"), c.recorded->encode());
            EXPECT_EQ(f.grab->grabbed, (Combo{c.recorded->keyCode, c.recorded->modifiers}));
        } else {
            EXPECT_FALSE(f.defaults.contains("hotKey"));
        }
        EXPECT_TRUE(f.field.text().isEmpty()) << "the recorder swallows every key";
    }
}

TEST(HotKey, recordingSuspendsTheShortcutAndEndsCleanly)
{
    Fixture f;
    QSignalSpy recording(f.hotKey.get(), &HotKey::isRecordingChanged);
    f.record();
    EXPECT_TRUE(f.hotKey->isRecording());
    EXPECT_FALSE(f.grab->grabbed) << "pressing the old shortcut must reach the recorder";
    f.grab->press(1000);
    EXPECT_EQ(f.toggles, 0);

    // Modifiers pressed on their way to a combination neither beep nor end it.
    f.press(Qt::Key_Control, Qt::ControlModifier, 37);
    // The last modifier of a combination arrives as a key press with the others already held, so
    // it looks much like a finished combination.
    f.press(Qt::Key_Super_L, Qt::ControlModifier | Qt::MetaModifier, 133);
    EXPECT_TRUE(f.hotKey->isRecording());
    EXPECT_EQ(f.grab->beeps, 0);

    // Escape without modifiers cancels: the old grab returns and nothing is stored.
    f.press(Qt::Key_Escape, {}, 9);
    EXPECT_FALSE(f.hotKey->isRecording());
    EXPECT_EQ(f.grab->grabbed, (Combo{2, 0x1900}));
    // One signal for the start and one for the end.
    EXPECT_EQ(recording.count(), 2);
    EXPECT_FALSE(f.defaults.contains("hotKey"));

    // Once ended, keys reach the window again.
    f.press(Qt::Key_A, {}, 38, "a");
    EXPECT_EQ(f.field.text(), "a");

    // The settings window losing focus ends a recording from outside.
    f.record();
    f.hotKey->stopRecording();
    EXPECT_FALSE(f.hotKey->isRecording());
    EXPECT_EQ(f.grab->grabbed, (Combo{2, 0x1900}));
    f.hotKey->stopRecording();
    // The second recording adds two signals. Stopping again when nothing is being recorded adds
    // none.
    EXPECT_EQ(recording.count(), 4);
}

TEST(HotKey, refusedComboKeepsTheOldShortcut)
{
    struct Case
    {
        const char *name;
        bool taken;
    };
    const Case cases[] = {{"held by another client", true}, {"reserved by the desktop", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f([&](FakeKeyGrab &grab) {
            (c.taken ? grab.taken : grab.reserved) << Combo{49, 0x100};
        });
        f.record();
        f.press(Qt::Key_Space, Qt::MetaModifier, 65);
        // Unlike a key that only beeps, a refused combination ends the recording and is handed to
        // the callback, name included, so that the caller can tell the user.
        EXPECT_EQ(f.refused, (QList<HotKeyCombo>{{49, 0x100, "Space"}}));
        EXPECT_FALSE(f.hotKey->isRecording());
        EXPECT_EQ(f.hotKey->combo(), HotKeyCombo{});
        EXPECT_EQ(f.grab->grabbed, (Combo{2, 0x1900}));
        EXPECT_FALSE(f.defaults.contains("hotKey"));
    }
}

TEST(HotKey, withoutAGlobalGrabTheRecorderIsDisabled)
{
    Fixture f([](FakeKeyGrab &grab) { grab.available = false; });
    EXPECT_FALSE(f.hotKey->canRecord());
    // Where no grab works, the hint names the command a desktop shortcut can run.
    EXPECT_TRUE(f.hotKey->unavailableHint().contains(u"' --toggle-display"_s))
        << f.hotKey->unavailableHint().toStdString();
    // With no grab available record does nothing, so it must not start swallowing keys either: the
    // letter below still reaches the field.
    f.record();
    EXPECT_FALSE(f.hotKey->isRecording());
    f.press(Qt::Key_A, {}, 38, "a");
    EXPECT_EQ(f.field.text(), "a");
}

// Under Wayland the desktop keeps the shortcut: the stored one is proposed,
// the desktop's own words for it are shown, and pressing it runs the action.
TEST(HotKey, aDesktopKeptShortcutIsProposedShownAndRunsTheAction)
{
    Fixture f([](FakeKeyGrab &grab) { grab.available = false; });
    QSignalSpy changed(f.hotKey.get(), &HotKey::comboChanged);
    auto desktop = std::make_unique<FakeDesktopShortcut>();
    // Taken before the move, as the HotKey owns the fake afterwards.
    FakeDesktopShortcut *fake = desktop.get();
    f.hotKey->useDesktopShortcut(std::move(desktop));

    // The default combination, key code 2 with 0x1900, written out in the form the desktop takes.
    // It is proposed once.
    EXPECT_EQ(fake->proposals, QStringList{u"CTRL+ALT+LOGO+d"_s});
    EXPECT_TRUE(f.hotKey->usesDesktopShortcut());
    EXPECT_FALSE(f.hotKey->canRecord());
    EXPECT_EQ(f.hotKey->label(), HotKeyCombo{}.label())
        << "the stored one until the desktop answers";
    EXPECT_FALSE(f.hotKey->unavailableHint().contains(u"--toggle-display"_s));

    fake->choose(u"Ctrl+Alt+Super+V"_s);
    EXPECT_EQ(f.hotKey->label(), u"Ctrl+Alt+Super+V"_s);
    // The spy was set up before the desktop shortcut was handed over, so this covers that step as
    // well as the desktop's choice.
    EXPECT_GE(changed.count(), 2);
    fake->press(1000);
    EXPECT_EQ(f.toggles, 1);
    EXPECT_FALSE(f.defaults.contains("hotKey")) << "the desktop's choice is not stored as ours";
}

// A held key or a desktop's burst of activations is one press, whichever
// way it arrives: the display opens once instead of flickering. Presses are
// judged by when they happened, however late a busy event loop hears them.
TEST(HotKey, pressesAreJudgedByWhenTheyHappened)
{
    struct Case
    {
        const char *name;
        QList<qint64> atMs;
        int toggles;
    };
    // The gap is measured from the press just before, counted or not. The stream lasts 600 ms in
    // steps of 100 and stays one press; measured from the last counted press it would toggle
    // again. In the last case 5320 - 5020 = 300 ms is enough for a second press. The limit
    // therefore lies above 100 ms and no higher than 300.
    const Case cases[] = {
        {"a burst at one moment", QList<qint64>(50, 5000), 1},
        {"a stream without a gap", {5000, 5100, 5200, 5300, 5400, 5500, 5600}, 1},
        {"presses 350 ms apart, heard at once", {5000, 5350, 5700, 6050, 6400}, 5},
        {"a burst, then a press after a quiet moment", {5000, 5010, 5020, 5320}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture grabbed;
        for (const qint64 at : c.atMs)
            grabbed.grab->press(at);
        EXPECT_EQ(grabbed.toggles, c.toggles) << "grabbed";

        // Without a grab the presses can come from the desktop alone, so the same times test the
        // other path.
        Fixture kept([](FakeKeyGrab &grab) { grab.available = false; });
        auto desktop = std::make_unique<FakeDesktopShortcut>();
        FakeDesktopShortcut *fake = desktop.get();
        kept.hotKey->useDesktopShortcut(std::move(desktop));
        for (const qint64 at : c.atMs)
            fake->press(at);
        EXPECT_EQ(kept.toggles, c.toggles) << "kept by the desktop";
    }
}

// The grab's times are the X server's and the desktop's are its own: the two
// clocks are never compared.
TEST(HotKey, eachSourceKeepsItsOwnClock)
{
    Fixture f;
    auto desktop = std::make_unique<FakeDesktopShortcut>();
    FakeDesktopShortcut *fake = desktop.get();
    f.hotKey->useDesktopShortcut(std::move(desktop));
    f.grab->press(1000);
    fake->press(900000);
    // This is 100 ms after the grab's own last press and is dropped, as is the desktop's second
    // one. On one shared clock the times would jump by minutes between the sources and the repeats
    // would not look like repeats.
    f.grab->press(1100);
    fake->press(900100);
    EXPECT_EQ(f.toggles, 2);
}
