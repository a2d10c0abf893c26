/*
 * Builds a widget palette from a theme. The constructor derives a full set of roles from the
 * background, then the roles that need a theme colour are overwritten, each for the active,
 * inactive and disabled groups alike.
 */
#include "Core/Look/Themed.h"

QPalette Themed::palette() const
{
    const QColor background = theme.background.toColor();
    const QColor primary = theme.primary.toColor();
    const QColor secondary = theme.secondary.toColor();
    QPalette palette(background, background);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
        palette.setColor(role, background);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, primary);
    palette.setColor(QPalette::PlaceholderText, secondary);
    palette.setColor(QPalette::Highlight, theme.accent.toColor());
    return palette;
}
