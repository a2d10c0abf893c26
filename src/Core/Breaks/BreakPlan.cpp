#include "Core/Breaks/BreakPlan.h"

#include "Core/Breaks/BreakSettings.h"
#include "Core/Settings/Defaults.h"

#include <cmath>

static double clamped(double value, double low, double high, double fallback)
{
    if (!std::isfinite(value))
        return fallback;
    return value < low ? low : value > high ? high : value;
}

BreakPlan BreakPlan::read(const Defaults &defaults)
{
    using namespace BreakSettings;
    const BreakPlan fallback;
    BreakPlan plan;
    plan.every = clamped(double(defaults.integer(Every)) * 60, MinEvery, MaxEvery, fallback.every);
    plan.length = clamped(double(defaults.integer(Seconds)), MinLength, MaxLength, fallback.length);
    plan.stretchOn = defaults.boolValue(StretchOn);
    plan.stretchEvery = clamped(double(defaults.integer(StretchEvery)) * 60,
                                MinStretchEvery,
                                MaxStretchEvery,
                                fallback.stretchEvery);
    plan.stretchLength = clamped(double(defaults.integer(StretchMinutes)) * 60,
                                 MinStretchLength,
                                 MaxStretchLength,
                                 fallback.stretchLength);
    plan.strict = defaults.boolValue(Strict);
    return plan;
}
