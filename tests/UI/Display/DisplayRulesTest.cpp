/*
 * Checks the display's decisions as plain functions: what a pointer move or key does, when the
 * display ends, whether the return locks, and what to do once focus is lost. The current time and
 * state go in as arguments and a verdict comes out, so no window, clock or battery is needed; only
 * the hours setting is read from a real settings folder. Each test is a table of named cases, with
 * values placed on both sides of a limit and on the limit itself.
 */
#include "UI/Display/DisplayRules.h"

#include "Core/Settings/Defaults.h"
#include "Support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono;
using PointerAction = DisplayRules::PointerAction;
using KeyAction = DisplayRules::KeyAction;
using FocusCheck = DisplayRules::FocusCheck;

TEST(DisplayRules, pointerClosesOnlyAnIdleStartSoonAndFarEnough)
{
    struct Case
    {
        const char *name;
        bool startedByIdle;
        double secondsShown;
        qreal distance;
        PointerAction expected;
    };
    // Closing needs all three: started by idle, less than 10 s shown, and at least 4 points moved.
    // The distance limit is inclusive and the time limit is not, so 4 points at 1 s closes while
    // 500 points at 10 s only shows the controls.
    const Case cases[] = {
        {"nudged 3 points within 10 s shows controls", true, 2, 3, PointerAction::ShowControls},
        {"moved 5 points at 9 s closes", true, 9, 5, PointerAction::Close},
        {"exactly 4 points closes", true, 1, 4, PointerAction::Close},
        {"moved far at 11 s shows controls", true, 11, 500, PointerAction::ShowControls},
        {"at 10 s the grace is over", true, 10, 500, PointerAction::ShowControls},
        {"opened from the menu never closes", false, 1, 500, PointerAction::ShowControls},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DisplayRules::pointerMoved(c.startedByIdle, c.secondsShown, c.distance),
                  c.expected);
    }
}

TEST(DisplayRules, arrowsNavigateEveryOtherKeyCloses)
{
    struct Case
    {
        const char *name;
        int key;
        KeyAction expected;
    };
    // Closing is the fallback for keys without a meaning of their own; escape gets no special
    // treatment.
    const Case cases[] = {
        {"left", Qt::Key_Left, KeyAction::PreviousFace},
        {"right", Qt::Key_Right, KeyAction::NextFace},
        {"down", Qt::Key_Down, KeyAction::NextLook},
        {"up", Qt::Key_Up, KeyAction::PreviousLook},
        {"escape", Qt::Key_Escape, KeyAction::Close},
        {"space", Qt::Key_Space, KeyAction::Close},
        {"a letter", Qt::Key_Q, KeyAction::Close},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DisplayRules::keyPressed(c.key), c.expected);
    }
}

TEST(DisplayRules, offHoursReadsTextAndFallsBackToFour)
{
    struct Case
    {
        const char *name;
        std::function<void(Defaults &)> store;
        qint64 expected;
    };
    // Both text and a stored number are read. What cannot be read as hours gives 4, and a bool
    // counts as unreadable, so true does not become 1. A readable 0 is kept, because it means
    // something different from an absent value.
    const Case cases[] = {
        {"absent", [](Defaults &) {}, 4},
        {"text 0: never", [](Defaults &d) { d.setString("displayOffHours", "0"); }, 0},
        {"text 6", [](Defaults &d) { d.setString("displayOffHours", "6"); }, 6},
        {"not a number", [](Defaults &d) { d.setString("displayOffHours", "abc"); }, 4},
        {"stored as a number", [](Defaults &d) { d.setInteger("displayOffHours", 2); }, 2},
        {"a bool", [](Defaults &d) { d.setBool("displayOffHours", true); }, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case keeps one case's stored value from hiding another's fallback.
        QTemporaryDir folder;
        Defaults defaults(folder.path());
        c.store(defaults);
        EXPECT_EQ(DisplayRules::offHours(defaults), c.expected);
    }
    const QDateTime nine(QDate(2024, 3, 1), QTime(9, 0));
    EXPECT_EQ(DisplayRules::endTime(4, nine), QDateTime(QDate(2024, 3, 1), QTime(13, 0)));
    // Zero and negative hours give no end time at all, rather than one that has already passed.
    EXPECT_EQ(DisplayRules::endTime(0, nine), std::nullopt);
    EXPECT_EQ(DisplayRules::endTime(-3, nine), std::nullopt);
}

TEST(DisplayRules, hoursAndBatteryWatch)
{
    using Reading = BatterySource::Reading;
    const QDateTime t0(QDate(2024, 3, 1), QTime(9, 0));
    const auto at = [&](int seconds) { return t0.addSecs(seconds); };
    // The third field is what separates mains from battery here; the charge and the other fields
    // are the same.
    const std::optional<Reading> mains = Reading{80, false, true, -1};
    const std::optional<Reading> battery = Reading{80, false, false, -1};
    const std::optional<Reading> low = Reading{20, false, false, -1};
    const std::optional<QDateTime> noEnd;
    struct Case
    {
        const char *name;
        QDateTime now;
        std::optional<QDateTime> end;
        std::optional<Reading> reading;
        std::optional<QDateTime> since;
        bool alsoOnBattery;
        DisplayRules::Watch expected;
    };
    // The sleep is the time until the next look: 300 s on mains, 60 s on battery, and less when
    // the end is nearer, as with the 100 s case, so that the end is not overslept. On battery,
    // batterySince is handed back to be passed in again next time; on mains it comes back empty,
    // which restarts the count. The case without a battery passes a start 5000 s ago, well over
    // the 1800 s limit, to show that it is ignored. The alsoOnBattery flag lifts the half-hour
    // limit but not the low battery one, which waits 60 s.
    const Case cases[] = {
        {"mains, hours ahead: sleep 300 s",
         at(0),
         at(4 * 3600),
         mains,
         {},
         false,
         {false, {}, seconds(300)}},
        {"mains, end in 100 s: sleep until it",
         at(0),
         at(100),
         mains,
         {},
         false,
         {false, {}, seconds(100)}},
        {"end reached", at(4 * 3600), at(4 * 3600), mains, {}, false, {true, {}, seconds(0)}},
        {"no end on mains never ends",
         at(99 * 3600),
         noEnd,
         mains,
         {},
         false,
         {false, {}, seconds(300)}},
        {"no battery at all counts as mains",
         at(0),
         noEnd,
         std::nullopt,
         at(-5000),
         false,
         {false, {}, seconds(300)}},
        {"first sight of the battery", at(0), noEnd, battery, {}, false, {false, at(0), seconds(60)}},
        {"back on mains forgets the battery",
         at(100),
         noEnd,
         mains,
         at(0),
         false,
         {false, {}, seconds(300)}},
        {"29 min on battery goes on",
         at(1799),
         noEnd,
         battery,
         at(0),
         false,
         {false, at(0), seconds(60)}},
        {"30 min on battery ends", at(1800), noEnd, battery, at(0), false, {true, {}, seconds(0)}},
        {"30 min on battery with alsoOnBattery goes on",
         at(1800),
         noEnd,
         battery,
         at(0),
         true,
         {false, at(0), seconds(60)}},
        {"low battery within the first minute goes on",
         at(30),
         noEnd,
         low,
         at(0),
         true,
         {false, at(0), seconds(60)}},
        {"low battery after a minute ends, whatever the setting",
         at(60),
         noEnd,
         low,
         at(0),
         true,
         {true, {}, seconds(0)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayRules::Watch watch = DisplayRules::watch(c.now,
                                                              c.end,
                                                              c.reading,
                                                              c.since,
                                                              c.alsoOnBattery);
        EXPECT_EQ(watch.end, c.expected.end);
        // Once the display ends, the start and the sleep have no use, so the zeros in those table
        // rows are not compared.
        if (!c.expected.end) {
            EXPECT_EQ(watch.batterySince, c.expected.batterySince);
            EXPECT_EQ(watch.sleep, c.expected.sleep);
        }
    }
}

TEST(DisplayRules, lockOnReturn)
{
    struct Case
    {
        const char *name;
        std::optional<qint64> stored;
        double secondsShown;
        bool expected;
    };
    // The stored value is in minutes and the time shown in seconds: 10 locks from 600 s on, not at
    // 599. An absent value acts as 5 minutes, or 300 s, whereas a stored 0 or less turns locking
    // off however long the display was shown.
    const Case cases[] = {
        {"absent: 6 minutes locks", std::nullopt, 360, true},
        {"absent: 4 minutes does not", std::nullopt, 240, false},
        {"absent: exactly 5 minutes locks", std::nullopt, 300, true},
        {"stored 0: never", 0, 100000, false},
        {"stored negative: never", -3, 100000, false},
        {"stored 10", 10, 599, false},
        {"stored 10, reached", 10, 600, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DisplayRules::locksOnReturn(c.stored, c.secondsShown), c.expected);
    }
}

TEST(DisplayRules, focusHolding)
{
    struct Case
    {
        const char *name;
        bool shows;
        bool active;
        bool locked;
        double idle;
        double sinceStolen;
        FocusCheck expected;
    };
    // The rows follow the order of precedence: a display that is gone or active again stops the
    // watch before the lock or the input is looked at. After that, input is judged by comparing
    // two times: idle for 0.1 s when focus went 1 s ago means the user did something since, so the
    // display is dismissed, while idle for 30 s means the input came earlier and the watch goes
    // on.
    const Case cases[] = {
        {"display gone", false, false, false, 100, 1, FocusCheck::Stop},
        {"focus came back", true, true, false, 100, 1, FocusCheck::Stop},
        {"screen locked ends without locking again",
         true,
         false,
         true,
         100,
         1,
         FocusCheck::DismissWithoutLock},
        {"input after the focus was taken back", true, false, false, 0.1, 1, FocusCheck::Dismiss},
        {"a notification took focus, no input: keep watching",
         true,
         false,
         false,
         30,
         1,
         FocusCheck::Wait},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DisplayRules::focusCheck(c.shows, c.active, c.locked, c.idle, c.sinceStolen),
                  c.expected);
    }
}
