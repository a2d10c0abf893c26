#include "UI/Settings/SettingsSections.h"

void SettingsSections::fill(SettingsSlot slot, Factory make)
{
    m_factories.insert(slot, std::move(make));
}

QWidget *SettingsSections::make(SettingsSlot slot, Defaults &defaults, QWidget *parent) const
{
    const auto found = m_factories.constFind(slot);
    return found == m_factories.cend() ? nullptr : (*found)(defaults, parent);
}

SettingsSections SettingsSections::standard()
{
    SettingsSections sections;
    // One line per subsystem section, e.g. sections.fill<ClockSettings>(SettingsSlot::Clock);
    return sections;
}
