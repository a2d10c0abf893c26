/*
 * Drives the tray menu's panel through clicks, key presses and accessibility calls, then reads
 * back labels, stored settings and a log of the actions that ran. Each test builds a Panel
 * fixture, which wires settings, jobs, the login entry, an optional hot key and a hand-set clock
 * into a MenuPanel and shows it in its window. Changes made directly in the settings, job store or
 * hot key must reach the open panel too. For Show Now, the button is rendered to an image and its
 * columns are searched for ink.
 */
#include "UI/Tray/MenuPanel.h"
#include "Core/Display/LoginItem.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "Core/Triggers/HotKeyCombo.h"
#include "Platform/HotKey.h"
#include "Support/Fakes/FakeKeyGrab.h"
#include "Support/ManualClock.h"
#include "Support/QtPrinters.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Kit/CapsuleButton.h"
#include "UI/Tray/MenuBarPanel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Members initialise in this order, and defaults and login need dir's path, so dir stays first.
// The destructor body deletes the window before the members go, while the services the panel was
// given are still alive.
struct Panel
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    JobStore jobs;
    LoginItem login{dir.path() + "/autostart", "/opt/velmarch/bin/velmarch-app"};
    ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(14, 0), QTimeZone::utc())};
    QStringList ran;
    std::unique_ptr<HotKey> hotKey;
    MenuPanel *panel = nullptr;
    MenuBarPanel *window = nullptr;

    explicit Panel(std::optional<HotKeyCombo> shortcut = std::nullopt)
    {
        registerAll(defaults);
        if (shortcut) {
            // The shortcut is stored before the hot key and the panel are built over the same
            // settings. Without one, hotKey stays null and the panel gets a null pointer.
            defaults.setData("hotKey", shortcut->encode());
            hotKey = std::make_unique<HotKey>(
                defaults, [] {}, std::make_unique<FakeKeyGrab>());
        }
        MenuPanel::Actions actions;
        // The log notes whether the window was still visible when the action ran, so an action
        // that runs before the panel closes leaves a different string. The lambdas read window at
        // the time of the call, which is why they can be made before it is set.
        actions.showNow = [this] {
            ran << (window->isVisible() ? "show now (panel open)" : "show now");
        };
        actions.showSettings = [this] {
            ran << (window->isVisible() ? "settings (panel open)" : "settings");
        };
        actions.showWelcome = [this] { ran << "welcome"; };
        actions.quit = [this] { ran << "quit"; };
        panel = new MenuPanel({defaults, jobs, &login, hotKey.get(), [] { return true; }, clock},
                              actions);
        window = new MenuBarPanel(panel);
        // Closing must only hide the window: tests ask isVisible() afterwards, and the destructor
        // deletes it.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
    }
    ~Panel() { delete window; }
    double seconds() const { return double(clock.now().toSecsSinceEpoch()); }
};

// The columns of a rendering of Show Now: which hold any navy ink on the
// yellow capsule, and which hold the label's full navy (the shortcut is
// navy at 55 %, never as dark).
struct Ink
{
    QList<bool> any;
    QList<bool> label;
};

Ink inkColumns(const QImage &image)
{
    Ink ink{QList<bool>(image.width(), false), QList<bool>(image.width(), false)};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(qUnpremultiply(image.pixel(x, y)));
            // Transparent pixels read as red 0 and would pass for navy, so pixels that are not
            // fully opaque are skipped. One dark pixel anywhere in a column marks the column.
            if (c.alpha() == 255 && c.red() < 200)
                ink.any[x] = true;
            if (c.alpha() == 255 && c.red() < 80)
                ink.label[x] = true;
        }
    }
    return ink;
}

// The blank columns after the label's last full navy and its soft edge,
// before the next ink; -1 when no ink follows.
int blankAfterLabel(const Ink &ink, int edge)
{
    // With label ink last at column 40, soft ink at 41 and 42 and the next ink at 51, an edge of 2
    // moves x from 41 to 43 and the result is 51 - 43 = 8. A shortcut that touches the label still
    // has ink after the skipped columns and gives 0. Without label ink lastIndexOf() is -1 and the
    // search starts at column 0.
    int x = int(ink.label.lastIndexOf(true)) + 1;
    for (int soft = 0; soft < edge && x < ink.any.size() && ink.any[x]; ++soft)
        ++x;
    const int blankFrom = x;
    while (x < ink.any.size() && !ink.any[x])
        ++x;
    return x < ink.any.size() ? x - blankFrom : -1;
}

QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(30, 30, 32));
    palette.setColor(QPalette::WindowText, QColor(235, 235, 240));
    palette.setColor(QPalette::Text, QColor(235, 235, 240));
    palette.setColor(QPalette::ButtonText, QColor(235, 235, 240));
    palette.setColor(QPalette::Base, QColor(45, 45, 48));
    palette.setColor(QPalette::Button, QColor(55, 55, 58));
    palette.setColor(QPalette::PlaceholderText, QColor(150, 150, 155));
    return palette;
}

} // namespace

TEST(MenuPanel, showNowAndItsShortcutStayApartAtEveryScaleAndScheme)
{
    constexpr quint32 all = HotKeyCombo::AllModifiers;
    struct Case
    {
        const char *name;
        HotKeyCombo combo;
        bool grows;
        bool elided;
    };
    const Case cases[] = {
        {"the default fits the standard width", HotKeyCombo{}, false, false},
        {"a long one widens the panel", HotKeyCombo{51, all, "Backspace"}, true, false},
        {"past the widest panel the shortcut is elided",
         HotKeyCombo{51, all, "Backspace Backspace Backspace Backspace"},
         true,
         true},
    };
    for (const Case &c : cases) {
        for (const int scale : {1, 2}) {
            // The ink thresholds are the same in both schemes, so the capsule has to keep navy on
            // yellow under the dark palette. A label in that palette's light text, red 235, would
            // not count as ink.
            for (const bool dark : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << c.name << " at " << scale << "x" << (dark ? ", dark" : ""));
                Panel p(c.combo);
                if (dark)
                    p.window->setPalette(darkPalette());
                QCoreApplication::sendPostedEvents();
                EXPECT_EQ(p.panel->width() > MenuPanel::Width, c.grows);
                EXPECT_LE(p.panel->width(), MenuPanel::MaxWidth);

                QAbstractButton *button = p.panel->showNowButton();
                const CapsuleButton::Places places = p.panel->showNow()->places(button->rect());
                EXPECT_EQ(places.keyText.endsWith(QChar(0x2026)), c.elided)
                    << places.keyText.toStdString();
                EXPECT_TRUE(c.elided || places.keyText == c.combo.label());

                QImage image(button->size() * scale, QImage::Format_ARGB32_Premultiplied);
                // Columns in the image are device pixels, so the limits below grow with the scale:
                // 6 blank columns at 1x become 12 at 2x.
                image.setDevicePixelRatio(scale);
                image.fill(Qt::transparent);
                // DrawChildren alone leaves out the window background, so the area outside the
                // capsule stays transparent and counts as no ink.
                button->render(&image, {}, {}, QWidget::DrawChildren);
                const Ink ink = inkColumns(image);
                // The label, then room, then the shortcut: none of it drawn
                // over the label.
                EXPECT_GE(blankAfterLabel(ink, 2 * scale), 6 * scale);
                // Both inside the capsule's round ends.
                EXPECT_GE(ink.any.indexOf(true), 10 * scale);
                EXPECT_LE(ink.any.lastIndexOf(true), image.width() - 10 * scale);
            }
        }
    }

    // A shortcut recorded while the panel is open is written and fitted at once.
    Panel p(HotKeyCombo{});
    // The width is read straight after set(), with no events delivered in between, so the panel
    // must refit within that call.
    ASSERT_TRUE(p.hotKey->set(HotKeyCombo{51, all, "Backspace"}));
    EXPECT_GT(p.panel->width(), MenuPanel::Width);
    EXPECT_EQ(p.panel->showNow()->key(), "Ctrl+Alt+Shift+Super+Backspace");
}

TEST(MenuPanel, thePauseRowDoesWhatItsLabelSays)
{
    Panel p;
    QAbstractButton *pause = p.panel->pauseRow();
    EXPECT_EQ(pause->findChild<QLabel *>()->text(), "Pause for 1 Hour");
    pause->click();
    // The clock stands still, so the end is exactly one hour on: 14:00 becomes 15:00 UTC, stored
    // as seconds since the epoch. Resuming stores 0.
    EXPECT_EQ(p.defaults.storedDouble("pausedUntil"), p.seconds() + 3600);
    EXPECT_EQ(pause->findChild<QLabel *>()->text(), "Resume Idle Start");
    EXPECT_TRUE(p.panel->status()->text().startsWith("Paused until "));
    EXPECT_TRUE(p.window->isVisible()) << "the pause row leaves the panel open";
    pause->click();
    EXPECT_EQ(p.defaults.storedDouble("pausedUntil"), 0.0);
    EXPECT_EQ(p.panel->status()->text(), "Idle start after 5 min");

    // A pause that ran out reads and acts as no pause.
    p.defaults.setDouble("pausedUntil", p.seconds() - 10);
    EXPECT_EQ(pause->findChild<QLabel *>()->text(), "Pause for 1 Hour");
    // The stored end lies 10 s in the past and is not 0, so the row has to compare it with the
    // clock. A click then starts a fresh hour instead of clearing the value.
    pause->click();
    EXPECT_EQ(p.defaults.storedDouble("pausedUntil"), p.seconds() + 3600);
}

TEST(MenuPanel, theIdleStartSwitchDisablesItsRows)
{
    Panel p;
    EXPECT_EQ(p.panel->autoStart()->toolTip(), "Velmarch starts by itself when you step away");
    p.panel->autoStart()->click();
    EXPECT_EQ(p.defaults.storedBool("autoStart"), false);
    // Screen readers read the help as the switch's description.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(p.panel->autoStart())
                  ->text(QAccessible::Description),
              "Start by itself when you step away");
    EXPECT_EQ(p.panel->status()->text(), "Idle start off");
    EXPECT_FALSE(p.panel->startAfter()->isEnabled());
    EXPECT_FALSE(p.panel->pauseRow()->isEnabled());
    EXPECT_FALSE(p.panel->startAfter()->isHidden());
    EXPECT_FALSE(p.panel->eyeBreakRow()) << "no break scheduler, no eye-break row";
}

TEST(MenuPanel, rowsThatLeaveThePanelCloseItFirst)
{
    struct Case
    {
        const char *name;
        QAbstractButton *(MenuPanel::*row)() const;
        QString ran;
        bool closes;
    };
    const Case cases[] = {
        {"show now", &MenuPanel::showNowButton, "show now", true},
        {"settings", &MenuPanel::settingsRow, "settings", true},
        {"welcome", &MenuPanel::welcomeRow, "welcome", true},
        {"quit", &MenuPanel::quitRow, "quit", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Panel p;
        (p.panel->*c.row)()->click();
        // Comparing the whole list also catches an action that ran twice or, for Show Now and
        // Settings, ran before the window closed.
        EXPECT_EQ(p.ran, QStringList{c.ran});
        EXPECT_EQ(p.window->isVisible(), !c.closes);
    }

    Panel p;
    QTest::keyClick(p.window, Qt::Key_Return);
    EXPECT_EQ(p.ran, QStringList{"show now"}) << "Return presses Show Now";
}

TEST(MenuPanel, theShortcutsShownAreTheOnesThatWork)
{
    struct Case
    {
        const char *name;
        QAbstractButton *(MenuPanel::*row)() const;
        QString shown;
        Qt::Key key;
        QString ran;
    };
    const Case cases[] = {
        {"settings", &MenuPanel::settingsRow, "Ctrl+,", Qt::Key_Comma, "settings"},
        {"quit", &MenuPanel::quitRow, "Ctrl+Q", Qt::Key_Q, "quit"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Panel p;
        QStringList texts;
        for (const QLabel *label : (p.panel->*c.row)()->findChildren<QLabel *>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(c.shown)) << texts.join(" | ").toStdString();
        // The Super press has to come before the Ctrl one, which leaves an entry in the log and,
        // for Settings, closes the window.
        QTest::keyClick(p.window, c.key, Qt::MetaModifier);
        EXPECT_TRUE(p.ran.isEmpty()) << "Super belongs to the desktop";
        QTest::keyClick(p.window, c.key, Qt::ControlModifier);
        EXPECT_EQ(p.ran, QStringList{c.ran});
    }
}

TEST(MenuPanel, jobsLeadTheStatusLineAndFollowTheStore)
{
    Panel p;
    EXPECT_EQ(p.panel->status()->text(), "Idle start after 5 min");
    Job build;
    build.id = "cmd:1";
    build.title = "Build";
    build.state = JobState::NeedsYou;
    p.jobs.update(build);
    EXPECT_EQ(p.panel->status()->text(), "Build needs you");
}

TEST(MenuPanel, theLoginRowTogglesOnceAndShowsTheEntry)
{
    Panel p;
    EXPECT_FALSE(p.login.isEnabled());
    // The row shows a switch of its own. If one click toggled both, the entry would be made and
    // removed again and login would still be off.
    p.panel->loginRow()->click();
    EXPECT_TRUE(p.login.isEnabled());
    EXPECT_TRUE(QFile::exists(p.login.entryPath()));
    EXPECT_TRUE(p.panel->loginProblem()->isHidden());
    EXPECT_TRUE(p.window->isVisible()) << "launch at login leaves the panel open";
}

TEST(MenuPanel, screenReadersNameTheIdleDropDownByItsLabel)
{
    Panel p;
    QAccessibleInterface *startAfter = QAccessible::queryAccessibleInterface(p.panel->startAfter());
    EXPECT_EQ(startAfter->role(), QAccessible::ComboBox);
    EXPECT_EQ(startAfter->text(QAccessible::Name), "Start after");
    EXPECT_EQ(startAfter->text(QAccessible::Value), "5 min idle");
}

TEST(MenuPanel, startAfterShowsAStoredValueThatIsNoneOfItsChoices)
{
    Panel p;
    QComboBox *startAfter = p.panel->startAfter();
    // The list has six choices of its own, and a stored value outside them is added as a seventh
    // in order of minutes: 60 goes last, then 3 goes before 5 and replaces the 60. Storing 15, one
    // of the six, removes the extra item.
    p.defaults.setInteger("idleMinutes", 60);
    EXPECT_EQ(startAfter->currentText(), "60 min idle");
    EXPECT_EQ(startAfter->currentIndex(), startAfter->count() - 1) << "after 30, in order";
    EXPECT_EQ(p.defaults.storedInteger("idleMinutes"), 60) << "shown, not rewritten";
    p.defaults.setInteger("idleMinutes", 3);
    EXPECT_EQ(startAfter->currentText(), "3 min idle");
    EXPECT_EQ(startAfter->itemText(startAfter->currentIndex() + 1), "5 min idle");
    EXPECT_EQ(startAfter->count(), 7) << "one extra item at a time";
    p.defaults.setInteger("idleMinutes", 15);
    EXPECT_EQ(startAfter->currentText(), "15 min idle");
    EXPECT_EQ(startAfter->count(), 6);
}

TEST(MenuPanel, readersFindTheLoginRowOneSwitchAndThePanelNamed)
{
    Panel p;
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(p.panel->loginRow());
    EXPECT_EQ(row->role(), QAccessible::CheckBox);
    EXPECT_EQ(row->text(QAccessible::Name), "Launch at Login");
    EXPECT_TRUE(row->state().checkable);
    EXPECT_FALSE(row->state().checked);
    EXPECT_EQ(row->childCount(), 0) << "the switch it shows is no second control";
    ASSERT_TRUE(row->actionInterface());
    // Toggling through the accessibility interface takes the path of a screen reader, not of a
    // mouse click, and has to change both the login entry and the state reported here.
    row->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(p.login.isEnabled());
    EXPECT_TRUE(row->state().checked);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(p.window)->text(QAccessible::Name), "Velmarch");
}
