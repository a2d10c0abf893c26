/*
 * Picks a colour by job state, then fits it to the theme: Running leaves early with the accent,
 * night replaces the colour, and light passes it through readable against the background.
 */
#include "Faces/Boards/Kit/WidgetSignal.h"

RGB signal(JobState state, const Theme &theme)
{
    RGB colour = theme.accent;
    switch (state) {
    case JobState::Running:
        return theme.accent;
    case JobState::NeedsYou:
        colour = Theme::signalAmber;
        break;
    case JobState::Done:
        colour = Theme::signalGreen;
        break;
    case JobState::Failed:
        colour = Theme::signalRed;
        break;
    case JobState::Finished:
        colour = Theme::signalBlue;
        break;
    }
    if (theme.isNight)
        return theme.primary;
    if (theme.isLight())
        return colour.readable(theme.background, 3.0);
    return colour;
}
