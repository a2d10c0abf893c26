/*
 * Converts the Braun dial colour to its stored name and picker label, and back from the stored
 * name, all through one table. The current dial comes from the settings by the same lookup.
 */
#include "Core/Clocks/BraunDial.h"

#include "Core/EnumNames.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

// The label is what the picker shows.
static constexpr EnumName<BraunDial> s_rows[] = {
    {BraunDial::Dark, "dark", "Black"},
    {BraunDial::Light, "light", "White"},
};
static constexpr EnumNames<BraunDial> s_names{s_rows};

const QList<BraunDial> &allBraunDials()
{
    static const QList<BraunDial> dials = s_names.values();
    return dials;
}

QString storedName(BraunDial dial)
{
    return s_names.stored(dial);
}

std::optional<BraunDial> braunDialFromStoredName(const QString &name)
{
    return s_names.fromStored(name);
}

QString label(BraunDial dial)
{
    return s_names.title(dial);
}

BraunDial braunDial(const Defaults &defaults)
{
    // A stored name that matches no row gives Dark.
    return braunDialFromStoredName(defaults.string(SettingKey::braunDial)).value_or(BraunDial::Dark);
}
