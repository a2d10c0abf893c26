/*
 * Fills in the live time where an environment has no fixed moment, and holds the shared dark
 * palette.
 */
#include "Faces/Environment.h"

Environment Environment::at(const QDateTime &live) const
{
    // Works on a copy: a moment already set wins over `live`.
    Environment result = *this;
    if (!result.now)
        result.now = live;
    return result;
}

const Theme &Environment::darkPalette()
{
    static const Theme palette{QStringLiteral("dark"),
                               QStringLiteral("OLED Ink"),
                               RGB{0, 0, 0},
                               RGB{1, 1, 1},
                               RGB{0xA1 / 255.0, 0xA1 / 255.0, 0xA6 / 255.0},
                               RGB{1, 0x9F / 255.0, 0x0A / 255.0},
                               false};
    return palette;
}
