/*
 * Holds the shared clock options for a look and reports whether newly read ones differ, so a
 * caller can tell when settings really changed.
 */
#include "Faces/Clocks/OptionsClockLook.h"

#include "Core/Settings/Defaults.h"
#include "Faces/Kit/Fonts.h"

OptionsClockLook::OptionsClockLook(const ClockOptions &options)
    : m_options(options)
{
    Fonts::registerAll();
}

bool OptionsClockLook::readSettings(const Defaults &defaults)
{
    return setOptions(ClockOptions::read(defaults));
}

bool OptionsClockLook::setOptions(const ClockOptions &options)
{
    if (m_options == options)
        return false;
    m_options = options;
    return true;
}
