#pragma once

#include "Core/Clocks/ClockFont.h"
#include "Core/Clocks/ClockHours.h"

class Defaults;

// The settings every clock reads: "clockHours", "clockSeconds", "clockFont".
// Views re-read it when the defaults change, so every clock follows at once.
struct ClockOptions
{
    ClockHours hours = ClockHours::Auto;
    bool seconds = false;
    ClockFont font = ClockFont::Rounded;

    // Unknown stored names read as the defaults.
    static ClockOptions read(const Defaults &defaults);

    friend bool operator==(const ClockOptions &, const ClockOptions &) = default;
};
