/*
 * Runs lists of event times through a fresh PressGap and compares which ones count as new presses.
 */
#include "Core/Triggers/PressGap.h"

#include <QList>

#include <gtest/gtest.h>

using std::chrono::milliseconds;

TEST(PressGap, aStreamWithoutAGapIsOnePress)
{
    struct Case
    {
        const char *name;
        QList<int> atMs;
        QList<int> presses; // indexes of what counts as a new press
    };
    // The gap is 300 ms, measured from the previous event and not from the last press, so events
    // 250 ms apart never start a second one. In the fourth case 400 follows 100 by 300 and counts,
    // 420 does not, and 720 does.
    const Case cases[] = {
        {"taps well apart are each a press", {0, 400, 1000}, {0, 1, 2}},
        {"a held key's repeats are one press", {0, 40, 80, 120, 160, 200}, {0}},
        {"a flood stays one press however long it lasts", {0, 250, 500, 750, 1000, 1250}, {0}},
        {"after a quiet gap the next is a press again", {0, 100, 400, 420, 720}, {0, 2, 4}},
        {"exactly the gap apart is a new press", {0, 300}, {0, 1}},
        {"a clock that goes back does not swallow presses", {5000, 100, 150}, {0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PressGap gap;
        QList<int> presses;
        for (qsizetype i = 0; i < c.atMs.size(); ++i) {
            if (gap.take(milliseconds(c.atMs[i])))
                presses.append(int(i));
        }
        EXPECT_EQ(presses, c.presses);
    }
}
