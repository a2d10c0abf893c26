#include "UI/Settings/WatchSettings.h"

#include "Core/PlatformTexts.h"
#include "Core/Settings/SettingKey.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsBinding.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

struct RowText
{
    QString title;
    QString note;
};

// Product names: shown as written, never translated.
static RowText rowText(WatchedSource source)
{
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

static QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

static QLabel *secondaryLabel(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

WatchSettings::WatchSettings(Defaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
{
    auto *layout = new QVBoxLayout(this);
    QLabel *header = plainLabel(tr("Watched by itself"), this);
    QFont headerFont = header->font();
    headerFont.setBold(true);
    header->setFont(headerFont);
    layout->addWidget(header);

    for (WatchedSource source : allWatchedSources) {
        if (isAvailable(source))
            addRow(source);
    }

    auto *pickerRow = new QHBoxLayout;
    pickerRow->addWidget(plainLabel(tr("Show a terminal command after"), this), 1);
    m_picker = new QComboBox(this);
    for (int seconds : ThresholdChoices)
        m_picker->addItem(thresholdLabel(seconds), double(seconds));
    pickerRow->addWidget(m_picker);
    layout->addLayout(pickerRow);
    SettingsBinding::bindPicker(*m_picker,
                                m_defaults,
                                SettingKey::terminalThreshold,
                                Defaults::Type::Double);

    const auto followTerminal = [this] {
        m_picker->setEnabled(isOn(WatchedSource::Terminal, m_defaults));
    };
    followTerminal();
    connect(&m_defaults, &Defaults::changed, this, [followTerminal](const QString &key) {
        if (key == SettingKey::watch(WatchedSource::Terminal))
            followTerminal();
    });

    layout->addWidget(secondaryLabel(
        tr("These need no setup: Velmarch looks for them only while the display or a break is "
           "up. One that is off never shows on the Away face. A command run with velmarch run "
           "shows from its first second, whatever is chosen here."),
        this));
}

void WatchSettings::addRow(WatchedSource source)
{
    const RowText text = rowText(source);
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(text.title, this));
    texts->addWidget(secondaryLabel(text.note, this));
    row->addLayout(texts, 1);

    // Tinted like every other settings switch, for the window's light or dark palette.
    BrandSwitch *toggle = FormSection::makeSwitch(this);
    toggle->setAccessibleName(text.title);
    SettingsBinding::bindSwitch(*toggle, m_defaults, SettingKey::watch(source));
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    m_switches.insert(source, toggle);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
}

QString WatchSettings::thresholdLabel(int seconds)
{
    if (seconds < 60)
        return tr("%1 seconds").arg(seconds);
    if (seconds == 60)
        return tr("1 minute");
    return tr("%1 minutes").arg(seconds / 60);
}

bool WatchSettings::isAvailable(WatchedSource source)
{
    return source != WatchedSource::Xcode && source != WatchedSource::TimeMachine;
}

BrandSwitch *WatchSettings::switchFor(WatchedSource source) const
{
    return m_switches.value(source);
}
