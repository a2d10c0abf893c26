/*
 * Keeps one factory per slot and builds a slot's widget only when it is asked for. standard()
 * fills the slots this application has sections for and leaves out Locking, Breaks, Widgets,
 * Calendar and Weather, so isFilled() is false and make() gives null for those.
 */
#include "UI/Settings/SettingsSections.h"

#include "UI/Settings/Clocks/AnalogClockSettingsSection.h"
#include "UI/Settings/Clocks/ClockSettingsSection.h"
#include "UI/Settings/Clocks/WorldClockSettingsSection.h"
#include "UI/Settings/Note/NoteSettings.h"
#include "UI/Settings/NowPlaying/NowPlayingSettings.h"
#include "UI/Settings/Photos/PhotosSettings.h"
#include "UI/Settings/Timers/TimersSettings.h"

void SettingsSections::fill(SettingsSlot slot, Factory make)
{
    // Filling a slot a second time replaces its earlier factory.
    m_factories.insert(slot, std::move(make));
}

QWidget *SettingsSections::make(SettingsSlot slot, Defaults &defaults, QWidget *parent) const
{
    // One lookup serves both the test and the call, and asking for an unfilled slot adds no entry.
    const auto found = m_factories.constFind(slot);
    return found == m_factories.cend() ? nullptr : (*found)(defaults, parent);
}

SettingsSections SettingsSections::standard()
{
    SettingsSections sections;
    // One line per subsystem section, e.g. sections.fill<ClockSettings>(SettingsSlot::Clock);
    sections.fill<NowPlayingSettings>(SettingsSlot::NowPlaying);
    sections.fill<ClockSettingsSection>(SettingsSlot::Clock);
    sections.fill<AnalogClockSettingsSection>(SettingsSlot::AnalogClock);
    sections.fill<WorldClockSettingsSection>(SettingsSlot::WorldClocks);
    sections.fill<TimersSettings>(SettingsSlot::Timers);
    sections.fill<PhotosSettings>(SettingsSlot::Photos);
    sections.fill<NoteSettings>(SettingsSlot::Note);
    return sections;
}
