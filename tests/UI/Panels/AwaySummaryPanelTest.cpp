/*
 * Drives the summary panel that lists jobs after an absence, with fakes for windowing, idle time,
 * screen lock and other programs' windows. show() builds a panel around an AwaySummaryView, or
 * closes it for an empty list. The panel then stays until the lock and idle time say the user is
 * back, or until a job is clicked. Closing takes place through the event loop, so the tests wait
 * for it.
 */
#include "UI/Panels/AwaySummaryPanel.h"

#include "Support/Fakes/FakeAppWindows.h"
#include "Support/Fakes/FakeIdleTime.h"
#include "Support/Fakes/FakePanelWindowing.h"
#include "Support/Fakes/FakeScreenLock.h"
#include "Support/QtPrinters.h"
#include "UI/Panels/AwaySummaryView.h"
#include "UI/Panels/FocuslessPanel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

const QDateTime s_now(QDate(2026, 3, 1), QTime(14, 0), QTimeZone::utc());

Job job(const QString &id, JobState state)
{
    Job j;
    j.id = id;
    j.title = id;
    j.state = state;
    // 125 seconds before the fixed moment, so a job's running time does not depend on when the
    // test runs.
    j.started = s_now.addSecs(-125);
    if (isFinished(state))
        j.ended = s_now;
    return j;
}

struct Rig
{
    FakePanelWindowing panels;
    FakeAppWindows windows;
    FakeIdleTime idle;
    FakeScreenLock lock;
    // The summary holds pointers to the fakes, so it is declared after them and destroyed before
    // them. Both durations are far shorter than the 120 ms waits below.
    AwaySummaryPanel summary{{&panels, &windows, &idle, &lock}, {milliseconds(5), milliseconds(40)}};
};

} // namespace

TEST(AwaySummaryPanel, awayWhileLockedOrUntouchedForOverFiveSeconds)
{
    struct Case
    {
        const char *name;
        bool locked;
        std::optional<milliseconds> idle;
        bool away;
    };
    const Case cases[] = {
        {"just typed", false, milliseconds(200), false},
        {"five seconds is still back", false, milliseconds(5000), false},
        {"over five seconds", false, milliseconds(5001), true},
        {"locked", true, milliseconds(0), true},
        {"an unknown idle time counts as back", false, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AwaySummaryPanel::isAway(c.locked, c.idle), c.away);
    }
}

TEST(AwaySummaryPanel, hangsTwelvePointsBelowTheTopCentre)
{
    // The x position centres the panel in the area: (1920 - 400) / 2 = 760. The y position is the
    // area's top plus 12, here 30 + 12 = 42. The second area starts at x = 1920, which has to be
    // added: 1920 + (1280 - 400) / 2 = 2360.
    EXPECT_EQ(AwaySummaryPanel::placement(QRect(0, 30, 1920, 1050), QSize(400, 100)),
              QRect(760, 42, 400, 100));
    EXPECT_EQ(AwaySummaryPanel::placement(QRect(1920, 0, 1280, 1024), QSize(400, 100)),
              QRect(2360, 12, 400, 100));
}

TEST(AwaySummaryPanel, anEmptyListClosesThePanelAndShowsNone)
{
    Rig rig;
    rig.summary.show({job("a", JobState::Done)}, nullptr, s_now);
    ASSERT_TRUE(rig.summary.panel());
    EXPECT_TRUE(rig.summary.panel()->isVisible());
    EXPECT_FALSE(rig.panels.prepared.isEmpty()) << "the panel asks for its window states";

    rig.summary.show({}, nullptr, s_now);
    EXPECT_FALSE(rig.summary.panel());
}

TEST(AwaySummaryPanel, aNewShowReplacesThePanel)
{
    Rig rig;
    rig.summary.show({job("a", JobState::Done)}, nullptr, s_now);
    // The QPointer turns null if the old panel is deleted, so the check below can accept either a
    // deleted or a hidden panel.
    QPointer<FocuslessPanel> first = rig.summary.panel();
    rig.summary.show({job("b", JobState::Failed), job("c", JobState::Done)}, nullptr, s_now);
    EXPECT_NE(rig.summary.panel(), first.data());
    EXPECT_TRUE(!first || !first->isVisible());
    auto *view = qobject_cast<AwaySummaryView *>(rig.summary.panel()->content());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->jobs().size(), 2);
}

TEST(AwaySummaryPanel, staysWhileTheUserIsAwayAndClosesOnceBack)
{
    Rig rig;
    rig.lock.setLocked(true);
    rig.summary.show({job("a", JobState::Done)}, nullptr, s_now);
    QTest::qWait(120);
    EXPECT_TRUE(rig.summary.panel()) << "still locked";

    rig.lock.setLocked(false);
    // The idle time changes before the event loop runs again, so no timer can fire between the
    // unlocking and this line. At 9000 ms the user still counts as away, because that is over the
    // five-second limit.
    rig.idle.idle = milliseconds(9000);
    QTest::qWait(120);
    EXPECT_TRUE(rig.summary.panel()) << "nobody touched anything";

    rig.idle.idle = milliseconds(100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.summary.panel(); }, 2000));
}

TEST(AwaySummaryPanel, aClickOnAJobBringsItsProgramForwardAndCloses)
{
    Rig rig;
    // The test itself is the running program.
    rig.windows.listed = {{5, std::nullopt}, {7, QCoreApplication::applicationPid()}};
    Job mine = job("mine", JobState::NeedsYou);
    mine.host = JobHost{QCoreApplication::applicationFilePath(), std::nullopt, std::nullopt};
    Job other = job("other", JobState::Failed);
    other.host = JobHost{QStringLiteral("/nonexistent/tool"), std::nullopt, std::nullopt};
    rig.summary.show({mine, other, job("plain", JobState::Done)}, nullptr, s_now);
    // With a minute of idle time the user counts as away, so the panel closing below is the work
    // of the click and not of a return.
    rig.idle.idle = milliseconds(60000);

    auto *view = qobject_cast<AwaySummaryView *>(rig.summary.panel()->content());
    ASSERT_TRUE(view);
    const AwaySummaryView::Layout layout = AwaySummaryView::layout(3);
    view->clickAt(layout.rows.at(0).center());
    EXPECT_EQ(rig.windows.activated, QList<AppWindows::WindowID>{7});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.summary.panel(); }, 2000));

    rig.summary.show({mine, other, job("plain", JobState::Done)}, nullptr, s_now);
    // The second show() made a new panel, so the view has to be fetched again. The layout can be
    // reused because it depends on the number of jobs, which is still three.
    view = qobject_cast<AwaySummaryView *>(rig.summary.panel()->content());
    view->clickAt(layout.rows.at(1).center());
    // The fake's list still holds the entry from the first click, so an unchanged list means that
    // this click activated nothing.
    EXPECT_EQ(rig.windows.activated, QList<AppWindows::WindowID>{7}) << "not running: nothing";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.summary.panel(); }, 2000));
}
