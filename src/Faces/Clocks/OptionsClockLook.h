#pragma once

#include "Core/Clocks/ClockOptions.h"
#include "Faces/Clocks/ClockLook.h"

// A look whose only settings are the shared clock options.
class OptionsClockLook : public ClockLook
{
public:
    bool readSettings(const Defaults &defaults) override;
    // False when nothing changed.
    bool setOptions(const ClockOptions &options);
    const ClockOptions &options() const { return m_options; }

protected:
    // Registers the bundled fonts the looks draw with.
    explicit OptionsClockLook(const ClockOptions &options);

private:
    ClockOptions m_options;
};
