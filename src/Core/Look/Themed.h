#pragma once

#include "Core/Look/Theme.h"

#include <QPalette>

// Puts a palette around content: its background behind everything and its
// primary and secondary colours for text, for widget-based hosts.
struct Themed
{
    Theme theme;

    QPalette palette() const;

    friend bool operator==(const Themed &, const Themed &) = default;
};
