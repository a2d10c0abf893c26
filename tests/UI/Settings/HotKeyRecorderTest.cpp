/*
 * Checks the row that records a global shortcut, using a real HotKey on a fake key grab. A click
 * on the button starts recording, and the next key press is accepted, cancelled or refused, which
 * the button text, the hint and the alert then show. Each step goes on from the shortcut the one
 * before left behind, so their order matters.
 */
#include "UI/Settings/HotKeyRecorder.h"
#include "Core/Settings/Defaults.h"
#include "Platform/HotKey.h"
#include "Support/Fakes/FakeKeyGrab.h"
#include "Support/QtPrinters.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Recorder
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    // The hot key takes ownership through the unique_ptr below; this pointer is kept so that tests
    // can set up the grab.
    FakeKeyGrab *grab = new FakeKeyGrab;
    HotKey hotKey{defaults, [] {}, std::unique_ptr<KeyGrab>(grab)};
    QLineEdit field;
    HotKeyRecorder recorder{hotKey};

    // The key goes to a field that was never handed to the recorder, so recording has to catch
    // keys whichever widget they are sent to.
    void press(int key, Qt::KeyboardModifiers modifiers, quint32 scanCode, const QString &text = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
        QCoreApplication::sendEvent(&field, &event);
    }
};

constexpr Qt::KeyboardModifiers controlAltSuper = Qt::ControlModifier | Qt::AltModifier
                                                  | Qt::MetaModifier;

} // namespace

TEST(HotKeyRecorder, recordsCancelsAndRefusesAsTheRowSays)
{
    Recorder r;
    // Maps scan codes to characters; the presses below send the same codes, 40 for D and 45 for K.
    r.grab->characters = {{40, "d"}, {45, "k"}};
    EXPECT_EQ(r.recorder.button()->text(), "Ctrl+Alt+Super+D");
    EXPECT_TRUE(r.recorder.hint()->isHidden());

    r.recorder.button()->click();
    EXPECT_EQ(r.recorder.button()->text(), "Press a shortcut…");
    EXPECT_FALSE(r.recorder.hint()->isHidden());
    r.press(Qt::Key_Escape, {}, 9);
    EXPECT_EQ(r.recorder.button()->text(), "Ctrl+Alt+Super+D");
    EXPECT_FALSE(r.recorder.alert());

    // A second click cancels too.
    r.recorder.button()->click();
    r.recorder.button()->click();
    EXPECT_FALSE(r.hotKey.isRecording());

    r.recorder.button()->click();
    r.press(Qt::Key_K, controlAltSuper, 45, "k");
    EXPECT_EQ(r.recorder.button()->text(), "Ctrl+Alt+Super+K");
    EXPECT_FALSE(r.recorder.alert()) << "an accepted shortcut raises no alert";

    // From here the grab reports this combination as taken, so the press of D is refused and K,
    // accepted just before, stays.
    r.grab->taken.append({2, 0x1900});
    r.recorder.button()->click();
    r.press(Qt::Key_D, controlAltSuper, 40, "d");
    ASSERT_TRUE(r.recorder.alert());
    EXPECT_EQ(r.recorder.alert()->text(), "Ctrl+Alt+Super+D is already in use");
    EXPECT_TRUE(r.recorder.alert()->informativeText().contains("Velmarch kept Ctrl+Alt+Super+K."))
        << r.recorder.alert()->informativeText().toStdString();
    EXPECT_EQ(r.recorder.button()->text(), "Ctrl+Alt+Super+K");
}

TEST(HotKeyRecorder, withoutAGrabTheRowIsDisabledWithAHint)
{
    Recorder r;
    r.grab->available = false;
    // A second recorder is built because the fixture's own was made while the grab was still
    // available.
    HotKeyRecorder recorder(r.hotKey);
    EXPECT_FALSE(recorder.button()->isEnabled());
    EXPECT_EQ(recorder.hint()->text(), r.hotKey.unavailableHint());
    EXPECT_FALSE(recorder.hint()->isHidden());
}
