/*
 * Checks which colour a job's state gets in each theme. The state picks the colour in the dark
 * theme, the night theme replaces a signal colour with its own primary, and the light theme
 * adjusts the colour until it reads on the background.
 */
#include "Faces/Boards/Kit/WidgetSignal.h"

#include <gtest/gtest.h>

TEST(WidgetSignal, jobSignalColours)
{
    struct Case
    {
        const char *name;
        JobState state;
        const Theme &theme;
        RGB expected;
    };
    const Case cases[] = {
        {"running keeps the accent", JobState::Running, Theme::dark(), Theme::dark().accent},
        {"running keeps the accent at night",
         JobState::Running,
         Theme::night(),
         Theme::night().accent},
        {"needs you", JobState::NeedsYou, Theme::dark(), Theme::signalAmber},
        {"done", JobState::Done, Theme::dark(), Theme::signalGreen},
        {"failed", JobState::Failed, Theme::dark(), Theme::signalRed},
        {"finished", JobState::Finished, Theme::dark(), Theme::signalBlue},
        {"night shows the primary", JobState::Failed, Theme::night(), Theme::night().primary},
        {"light reads on its background",
         JobState::Done,
         Theme::light(),
         Theme::signalGreen.readable(Theme::light().background, 3.0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(signal(c.state, c.theme), c.expected);
    }
    // Green on white is too faint to read as it is.
    EXPECT_NE(signal(JobState::Done, Theme::light()), Theme::signalGreen);
}
