#pragma once

#include <QHash>

#include <functional>

class Defaults;
class QWidget;

// Places on the settings pages that other subsystems fill with their own
// section or page.
enum class SettingsSlot {
    Locking,
    Breaks,
    Widgets,
    Clock,
    AnalogClock,
    WorldClocks,
    Calendar,
    Weather,
    NowPlaying,
    Timers,
    Photos,
    Note,
};

// Which widget fills which slot. A slot nobody filled shows nothing.
class SettingsSections final
{
public:
    using Factory = std::function<QWidget *(Defaults &defaults, QWidget *parent)>;

    void fill(SettingsSlot slot, Factory make);
    // For a section built as Section(Defaults &, QWidget *parent).
    template<typename Section>
    void fill(SettingsSlot slot)
    {
        fill(slot, [](Defaults &defaults, QWidget *parent) -> QWidget * {
            return new Section(defaults, parent);
        });
    }

    bool isFilled(SettingsSlot slot) const { return m_factories.contains(slot); }
    // Null for a slot nobody filled.
    QWidget *make(SettingsSlot slot, Defaults &defaults, QWidget *parent) const;

    // Every section this application has: the one place a subsystem adds its own.
    static SettingsSections standard();

private:
    QHash<SettingsSlot, Factory> m_factories;
};
