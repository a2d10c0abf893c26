#pragma once

#include "Core/Faces/Face.h"

#include <QString>

#include <optional>

// The two faces an older board showed side by side, from its saved
// "left,right" text.
struct BoardWidgets
{
    Face left = Face::DigitalClock;
    Face right = Face::Away;
    friend bool operator==(const BoardWidgets &, const BoardWidgets &) = default;
};

// Used once, by the migration of the widget boards.
BoardWidgets boardWidgets(Face board, const std::optional<QString> &saved);
