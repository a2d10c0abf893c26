/*
 * Builds the section that turns the watched sources on and off and picks how long a terminal
 * command must run before it shows. Each available source gets a switch bound to its own key, and
 * the threshold picker is bound to one more. The picker also listens to the settings, so that it
 * is enabled only while the terminal source is on.
 */
#include "UI/Settings/WatchSettings.h"

#include "Core/PlatformTexts.h"
#include "Core/Settings/SettingKey.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsBinding.h"

#include <QComboBox>
#include <QVBoxLayout>

struct RowText
{
    QString title;
    QString note;
};

// Product names: shown as written, never translated.
static RowText rowText(WatchedSource source)
{
    // There is no default case, so compilers can warn when a new source is missing here. The last
    // two sources have no row and share the empty text below.
    switch (source) {
    case WatchedSource::Terminal:
        return {"Terminal commands", "Builds, tests and installs that run past the time below"};
    case WatchedSource::Render:
        return {"Renders and exports", PlatformTexts::renderNote};
    case WatchedSource::Battery:
        return {"Battery charging", "The charge while plugged in, quiet when full"};
    case WatchedSource::Xcode:
    case WatchedSource::TimeMachine:
        break;
    }
    return {"", ""};
}

WatchSettings::WatchSettings(Defaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_section(new FormSection(tr("Watched by itself"), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_section);

    for (WatchedSource source : allWatchedSources) {
        if (isAvailable(source))
            addRow(source);
    }

    m_picker = m_section->addPicker(tr("Show a terminal command after"));
    // The data is a double to match the type the picker is bound with below.
    for (int seconds : ThresholdChoices)
        m_picker->addItem(thresholdLabel(seconds), double(seconds));
    SettingsBinding::bindPicker(*m_picker,
                                m_defaults,
                                SettingKey::terminalThreshold,
                                Defaults::Type::Double);

    const auto followTerminal = [this] {
        m_picker->setEnabled(isOn(WatchedSource::Terminal, m_defaults));
    };
    // The signal reports only later changes, so the first state is set by hand.
    followTerminal();
    connect(&m_defaults, &Defaults::changed, this, [followTerminal](const QString &key) {
        if (key == SettingKey::watch(WatchedSource::Terminal))
            followTerminal();
    });

    m_section->setFootnote(
        tr("These need no setup: Velmarch looks for them only while the display or a break is "
           "up. One that is off never shows on the Away face. A command run with velmarch run "
           "shows from its first second, whatever is chosen here."));
}

void WatchSettings::addRow(WatchedSource source)
{
    const RowText text = rowText(source);
    BrandSwitch *toggle = m_section->addSwitch(text.title, text.note);
    SettingsBinding::bindSwitch(*toggle, m_defaults, SettingKey::watch(source));
    m_switches.insert(source, toggle);
}

QString WatchSettings::thresholdLabel(int seconds)
{
    if (seconds < 60)
        return tr("%1 seconds").arg(seconds);
    if (seconds == 60)
        return tr("1 minute");
    // Whole-number division drops leftover seconds: 300 gives "5 minutes", but 90 would give "1
    // minutes", so choices above 60 must be multiples of it.
    return tr("%1 minutes").arg(seconds / 60);
}

bool WatchSettings::isAvailable(WatchedSource source)
{
    return source != WatchedSource::Xcode && source != WatchedSource::TimeMachine;
}

BrandSwitch *WatchSettings::switchFor(WatchedSource source) const
{
    // For a missing key QMap::value gives a null pointer and, unlike operator[], inserts nothing.
    return m_switches.value(source);
}
