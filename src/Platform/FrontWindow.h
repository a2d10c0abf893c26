#pragma once

#include "Core/Breaks/SmartPause.h"

#include <optional>

// The program whose normal window is in front and fills a screen.
class FrontWindow
{
public:
    virtual ~FrontWindow() = default;

    // None when the front window is ours, not full screen, or unknown.
    virtual std::optional<FrontProgram> fullscreenProgram() = 0;
};
