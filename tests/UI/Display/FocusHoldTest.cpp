/*
 * Tests how FocusHold decides whether lost focus was taken or given up. After hold(), a check()
 * that finds the application inactive asks once for the focus back. Later checks compare the time
 * since the last input with the time since the loss, and end the hold if the user worked elsewhere
 * or the screen was locked. The rig feeds in all these states, and signal spies count the
 * outcomes.
 */
#include "UI/Display/FocusHold.h"

#include "Platform/IdleTime.h"
#include "Support/ManualClock.h"
#include "UI/Display/DisplayRules.h"

#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The hold reads active, locked and idle through lambdas, so a test changes what the next check()
// sees by setting a field. The clock is declared before the hold that uses it, and the spies after
// the hold they watch.
struct Rig
{
    bool active = false;
    bool locked = false;
    double idle = 60;
    ManualClock clock{QDateTime(QDate(2024, 3, 1), QTime(9, 0), QTimeZone::utc())};
    FocusHold hold{{[this] { return active; }, [this] { return locked; }, [this] { return idle; }},
                   clock};
    QSignalSpy takeBack{&hold, &FocusHold::takeBack};
    QSignalSpy userLeft{&hold, &FocusHold::userLeft};
    QSignalSpy screenLocked{&hold, &FocusHold::screenLocked};

    // The focus was taken, and the first look took it back.
    void stolen()
    {
        hold.hold();
        hold.check();
    }
    void advance(int seconds)
    {
        // Clock and idle time move on together, as they do when nobody touches the machine. The
        // clock takes milliseconds.
        clock.advance(qint64(seconds) * 1000);
        idle += seconds;
    }
};

} // namespace

TEST(FocusHold, takesTheFocusBackOnceThenEndsOnWorkElsewhere)
{
    struct Case
    {
        const char *name;
        bool activeAgain;
        bool locked;
        double idleAtLook; // seconds since the last input when it looks
        int userLeft;
        int screenLocked;
        bool stillWatching;
    };
    // Two seconds pass after the theft. An idle time of 0.5 therefore means input since then,
    // while 30 means the last input came before it. If the application is active again, the same
    // 0.5 is input to itself and does not count as leaving.
    const Case cases[] = {
        {"typing elsewhere after the theft ends it", false, false, 0.5, 1, 0, false},
        {"no input since the theft: keeps waiting", false, false, 30, 0, 0, true},
        {"the screen locked: ends without locking", false, true, 30, 0, 1, false},
        {"the focus came back: stops looking", true, false, 0.5, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.stolen();
        EXPECT_EQ(rig.takeBack.count(), 1);
        rig.advance(2);
        rig.active = c.activeAgain;
        rig.locked = c.locked;
        rig.idle = c.idleAtLook;
        rig.hold.check();
        EXPECT_EQ(rig.userLeft.count(), c.userLeft);
        EXPECT_EQ(rig.screenLocked.count(), c.screenLocked);
        EXPECT_EQ(rig.hold.isHolding(), c.stillWatching);
        EXPECT_EQ(rig.takeBack.count(), 1) << "the focus is taken back only once";
    }
}

TEST(FocusHold, anActiveApplicationNeedsNothingAndAStoppedHoldNeverActs)
{
    Rig rig;
    rig.active = true;
    rig.hold.hold();
    rig.hold.check();
    EXPECT_EQ(rig.takeBack.count(), 0);

    rig.active = false;
    // After stop(), a check() must stay silent even though the application is now inactive, which
    // would otherwise trigger taking the focus back.
    rig.hold.stop();
    rig.hold.check();
    EXPECT_EQ(rig.takeBack.count(), 0);
    EXPECT_EQ(rig.userLeft.count(), 0);
}

TEST(FocusHold, resigningRightAfterInputMeansTheUserSwitched)
{
    struct Case
    {
        const char *name;
        double idle;
        bool leaves;
    };
    // The limit is exclusive: 2.0 seconds of idle time still holds. An unknown idle time has to
    // come out below it, so that the hold does not pull the user back without evidence.
    const Case cases[] = {
        {"input just before", 0.5, true},
        {"input at the limit holds", 2.0, false},
        {"no input for long holds", 60, false},
        {"idle time unknown counts as input just now", idleSeconds(nullptr), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.idle = c.idle;
        // There is no hold() call before this: applicationResigned() either reports that the user
        // left or starts the hold itself.
        rig.hold.applicationResigned();
        EXPECT_EQ(rig.userLeft.count(), c.leaves ? 1 : 0);
        EXPECT_EQ(rig.hold.isHolding(), !c.leaves);
    }
}
