#pragma once

#include "Core/Look/Theme.h"

#include <QColor>

namespace SystemColours {

// A signal colour as the system widgets draw it: the theme's primary colour
// at night, darkened to contrast 3 on a light theme, else itself.
RGB signal(const RGB &colour, const Theme &theme);
// A load's colour: red above 0.9, amber above 0.75, else the accent; a share
// that is not a number keeps the accent.
QColor load(double share, const Theme &theme);
// The track under meters and rings.
QColor track(const Theme &theme);

} // namespace SystemColours
