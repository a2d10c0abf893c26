#include "UI/Tray/MenuPanel.h"
#include "Core/Display/LoginItem.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "Support/ManualClock.h"
#include "Support/QtPrinters.h"
#include "UI/Kit/BrandSwitch.h"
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

struct Panel
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    JobStore jobs;
    LoginItem login{dir.path() + "/autostart", "/opt/velmarch/bin/velmarch-app"};
    ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(14, 0), QTimeZone::utc())};
    QStringList ran;
    MenuPanel *panel = nullptr;
    MenuBarPanel *window = nullptr;

    Panel()
    {
        registerAll(defaults);
        MenuPanel::Actions actions;
        actions.showNow = [this] {
            ran << (window->isVisible() ? "show now (panel open)" : "show now");
        };
        actions.showSettings = [this] {
            ran << (window->isVisible() ? "settings (panel open)" : "settings");
        };
        actions.showWelcome = [this] { ran << "welcome"; };
        actions.quit = [this] { ran << "quit"; };
        panel = new MenuPanel({defaults, jobs, &login, nullptr, [] { return true; }, clock},
                              actions);
        window = new MenuBarPanel(panel);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
    }
    ~Panel() { delete window; }
    double seconds() const { return double(clock.now().toSecsSinceEpoch()); }
};

} // namespace

TEST(MenuPanel, thePauseRowDoesWhatItsLabelSays)
{
    Panel p;
    QAbstractButton *pause = p.panel->pauseRow();
    EXPECT_EQ(pause->findChild<QLabel *>()->text(), "Pause for 1 Hour");
    pause->click();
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
