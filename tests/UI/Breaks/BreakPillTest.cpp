/*
 * Tests the break pill and the curtain, first the pill's plain view object, then the real windows
 * around a break controller. The controller is fed ticks from a clock the tests move by hand, and
 * shows or closes the windows as its phase changes. Key presses and accessibility actions go the
 * other way, from a window back to the controller, and the tests read the result from its phase,
 * its statistics or the window being gone. Breaks must be switched on in the settings before a
 * warning can come, which the fixture does.
 */
#include "UI/Breaks/BreakPill.h"
#include "Core/Breaks/BreakController.h"
#include "Core/Breaks/BreakSettings.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "Support/ManualClock.h"
#include "UI/Breaks/BreakCurtain.h"
#include "UI/Breaks/BreakPillView.h"
#include "UI/Breaks/BreakWindows.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using Chip = BreakPillView::Chip;

TEST(BreakPillView, chipsFollowStrictModeAndTheAllowance)
{
    struct Case
    {
        const char *name;
        bool strict;
        bool mayPostpone;
        QList<Chip> chips;
    };
    // Strict mode takes away Skip, and a used allowance takes away the two postponing chips, so
    // strict with nothing left has no chips.
    const Case cases[] = {
        {"gentle", false, true, {Chip::OneMinute, Chip::FiveMinutes, Chip::Skip}},
        {"strict, allowance left", true, true, {Chip::OneMinute, Chip::FiveMinutes}},
        {"strict, allowance used", true, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BreakPillView view{BreakKind::Eye, {}, c.strict, c.mayPostpone};
        EXPECT_EQ(view.chips(), c.chips);
        // Chips sit inside the pill without overlapping.
        QRectF previous;
        for (Chip chip : view.chips()) {
            const QRectF r = view.chipRect(chip);
            EXPECT_TRUE(QRectF(QPointF(), view.size()).contains(r));
            // The first chip is compared with a null rectangle, which intersects nothing.
            EXPECT_FALSE(r.intersects(previous));
            previous = r;
        }
    }
    const QDateTime now(QDate(2025, 3, 7), QTime(10, 0));
    // Part of a second counts as a whole one: after 9100 ms of 10 seconds, 900 ms are left and 1
    // is shown. Past the end it stays at 0.
    EXPECT_EQ(BreakPillView::secondsLeft(now.addSecs(10), now), 10);
    EXPECT_EQ(BreakPillView::secondsLeft(now.addSecs(10), now.addMSecs(9100)), 1);
    EXPECT_EQ(BreakPillView::secondsLeft(now.addSecs(10), now.addSecs(12)), 0);
}

// The real pill and curtain around a scheduler, offscreen.
class BreakWindowsTest : public ::testing::Test
{
protected:
    BreakWindowsTest()
    {
        registerAll(defaults);
        defaults.setBool(BreakSettings::On, true);
    }
    // The order of these members matters: each is built from those above it, and they are
    // destroyed in reverse, so the controller goes before the windows, clock and settings it
    // refers to.
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    ManualClock clock{QDateTime(QDate(2025, 3, 7), QTime(10, 0))};
    BreakWindows windows{clock};
    BreakController breaks{BreakController::Services{defaults, clock, nullptr, &windows}};

    // Ten 120-second ticks make the default eye break due and warned.
    void warn()
    {
        // This tick comes before the clock moves, so the ten steps that follow span 1200 seconds,
        // or 20 minutes, from a known start.
        breaks.tick(clock.now(), 0, 0, false, [](double) { return SmartPauseSignals{}; });
        for (int i = 0; i < 10; ++i) {
            clock.advance(120 * 1000);
            breaks.tick(clock.now(), 0, 0, false, [](double) { return SmartPauseSignals{}; });
        }
    }

    static void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        // The event goes straight to the widget and is handled before the call returns, so no
        // focus or event loop is needed and the result can be checked at once.
        QApplication::sendEvent(target, &down);
    }
};

TEST_F(BreakWindowsTest, curtainSwallowsKeysAndEscapeSkips)
{
    breaks.rest(BreakKind::Eye, BreakOrigin::Manual, clock.now());
    ASSERT_TRUE(windows.curtain().isShowing());
    // With no panels, value gives null where an index would fail, and the next check then ends the
    // test.
    QWidget *panel = windows.curtain().panels().value(0);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->geometry(), QGuiApplication::primaryScreen()->geometry());

    // Qt sends this event before it tries a shortcut. Accepting it claims the key for the panel,
    // so Ctrl+Q does not reach the application's shortcuts.
    QKeyEvent quit(QEvent::ShortcutOverride, Qt::Key_Q, Qt::ControlModifier);
    QApplication::sendEvent(panel, &quit);
    EXPECT_TRUE(quit.isAccepted());
    press(panel, Qt::Key_A);
    EXPECT_TRUE(breaks.phase().is(BreakPhase::State::Resting));

    // The setting is changed while the break runs and takes effect at the next key press.
    defaults.setBool(BreakSettings::Strict, true);
    press(panel, Qt::Key_Escape);
    EXPECT_TRUE(breaks.phase().is(BreakPhase::State::Resting));
    defaults.setBool(BreakSettings::Strict, false);
    press(panel, Qt::Key_Escape);
    EXPECT_TRUE(breaks.phase().is(BreakPhase::State::Counting));
    EXPECT_FALSE(windows.curtain().isShowing());
    EXPECT_EQ(breaks.stats().day(clock.now()).skipped, 1);
    windows.curtain().close(); // twice is harmless
}

TEST_F(BreakWindowsTest, pillShowsOnlyDuringAWarning)
{
    windows.pill().show(breaks, nullptr);
    EXPECT_FALSE(windows.pill().window());

    warn();
    ASSERT_TRUE(breaks.phase().is(BreakPhase::State::Warning));
    QWidget *pill = windows.pill().window();
    ASSERT_TRUE(pill);
    // The pill must not take the keyboard from the window the user is typing in, neither by Tab
    // nor by being shown.
    EXPECT_FALSE(pill->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(pill->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(pill->geometry().top(), area.top());
    // Whole pixel centres of odd and even widths can differ by one.
    EXPECT_NEAR(pill->geometry().center().x(), area.center().x(), 1);

    breaks.postpone(5, clock.now());
    EXPECT_FALSE(windows.pill().window());
}

TEST_F(BreakWindowsTest, screenReadersHearTheCountdownAndPressTheChipsByTheirHelp)
{
    warn();
    QWidget *pill = windows.pill().window();
    ASSERT_TRUE(pill);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(pill);
    ASSERT_TRUE(accessible);
    // The countdown comes first, then the three chips of a break that is not strict, so chip i is
    // child i + 1.
    ASSERT_EQ(accessible->childCount(), 4);
    EXPECT_EQ(accessible->child(0)->text(QAccessible::Name), "Eye break in 10 seconds");
    struct Case
    {
        const char *title;
        const char *help;
    };
    const Case cases[] = {{"+1m", "One more minute"},
                          {"+5m", "Five more minutes"},
                          {"Skip", "Skip this break"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].title);
        QAccessibleInterface *chip = accessible->child(i + 1);
        EXPECT_EQ(chip->role(), QAccessible::Button);
        EXPECT_EQ(chip->text(QAccessible::Name), cases[i].title);
        EXPECT_EQ(chip->text(QAccessible::Description), cases[i].help);
        // An accessible rectangle is in screen coordinates, so the pill's own is mapped there
        // first.
        EXPECT_TRUE(QRect(pill->mapToGlobal(QPoint()), pill->size()).contains(chip->rect()));
    }

    accessible->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(windows.pill().window()) << "five more minutes put the break off";
}
