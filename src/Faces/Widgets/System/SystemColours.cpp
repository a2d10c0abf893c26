/*
 * Picks the colours the system widgets share; load sends its red and amber through signal, so they
 * follow night and light themes, while the accent comes straight from the theme.
 */
#include "Faces/Widgets/System/SystemColours.h"

namespace SystemColours {

RGB signal(const RGB &colour, const Theme &theme)
{
    if (theme.isNight)
        return theme.primary;
    if (theme.isLight())
        return colour.readable(theme.background, 3.0);
    return colour;
}

QColor load(double share, const Theme &theme)
{
    // Both limits are strict: exactly 0.9 is amber, and exactly 0.75 keeps the accent.
    if (share > 0.9)
        return signal(Theme::signalRed, theme).toColor();
    if (share > 0.75)
        return signal(Theme::signalAmber, theme).toColor();
    return theme.accent.toColor();
}

QColor track(const Theme &theme)
{
    QColor colour = theme.secondary.toColor();
    colour.setAlphaF(0.22f);
    return colour;
}

} // namespace SystemColours
