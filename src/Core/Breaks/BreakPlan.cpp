/*
 * Fills a plan from the stored settings, turning minutes into seconds and limiting both break
 * lengths.
 */
#include "Core/Breaks/BreakPlan.h"

#include "Core/Breaks/BreakSettings.h"
#include "Core/Settings/Defaults.h"

#include <algorithm>

static double breakLength(double seconds)
{
    // Only the upper end is bounded: 2000 stretch minutes, 120000 seconds, become 86400, while a
    // negative length passes unchanged.
    return std::min(seconds, BreakPlan::MaxLength);
}

BreakPlan BreakPlan::read(const Defaults &defaults)
{
    using namespace BreakSettings;
    BreakPlan plan;
    plan.every = double(defaults.integer(Every)) * 60;
    plan.length = breakLength(double(defaults.integer(Seconds)));
    plan.stretchOn = defaults.boolValue(StretchOn);
    plan.stretchEvery = double(defaults.integer(StretchEvery)) * 60;
    plan.stretchLength = breakLength(double(defaults.integer(StretchMinutes)) * 60);
    plan.strict = defaults.boolValue(Strict);
    return plan;
}
