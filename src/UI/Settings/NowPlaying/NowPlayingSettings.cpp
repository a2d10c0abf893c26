/*
 * Shows two stored settings, a look and a lyrics delay, in a picker and a spin box. The controls
 * only write to the defaults; Defaults::changed then leads to load(), which sets both controls and
 * the delay's wording from what is stored. load() blocks the controls' signals, so showing a value
 * never writes one.
 */
#include "UI/Settings/NowPlaying/NowPlayingSettings.h"

#include "Core/Faces/Face.h"
#include "Core/Faces/FaceStyle.h"
#include "Core/PlatformTexts.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "UI/Settings/FormSection.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

NowPlayingSettings::NowPlayingSettings(Defaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *section = new FormSection(QStringLiteral("Now Playing"), this);
    layout->addWidget(section);

    m_look = section->addPicker(QStringLiteral("Look"));
    m_look->setAccessibleName(tr("Now Playing look"));
    for (FaceStyle style : styles(Face::NowPlaying))
        m_look->addItem(title(style), storedName(style));
    // activated fires only for a choice by the user, not when load() sets the index.
    connect(m_look, &QComboBox::activated, this, [this](int index) {
        m_defaults.setString(SettingKey::style(Face::NowPlaying),
                             m_look->itemData(index).toString());
    });

    auto *timing = new QWidget(section);
    auto *row = new QHBoxLayout(timing);
    row->setContentsMargins(0, 0, 0, 0);
    m_delayText = FormSection::secondaryLabel(QString(), timing);
    m_delay = new QDoubleSpinBox(timing);
    m_delay->setRange(MinimumDelay, MaximumDelay);
    m_delay->setSingleStep(DelayStep);
    m_delay->setDecimals(2);
    m_delay->setSuffix(QStringLiteral(" s"));
    m_delay->setAccessibleName(QStringLiteral("Lyrics timing"));
    row->addWidget(m_delayText);
    row->addWidget(m_delay);
    section->addLabelled(QStringLiteral("Lyrics timing"), timing);
    connect(m_delay, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        m_defaults.setDouble(SettingKey::lyricsDelay, value);
    });

    section->setFootnote(PlatformTexts::nowPlayingFootnote);
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == SettingKey::style(Face::NowPlaying)
            || key == QLatin1String(SettingKey::lyricsDelay))
            load();
    });
    load();
}

QString NowPlayingSettings::delayText(double seconds)
{
    // Repeated steps of 0.05 may end a hair away from zero, so 0.0000001 still counts as no delay.
    // Values that aren't finite are worded the same way.
    if (!std::isfinite(seconds) || std::abs(seconds) < 0.001)
        return QStringLiteral("As the player says");
    return QString::asprintf("%.2f s ", std::abs(seconds))
           + (seconds > 0 ? QStringLiteral("later") : QStringLiteral("earlier"));
}

void NowPlayingSettings::load()
{
    const std::optional<FaceStyle> look = styleNamed(Face::NowPlaying,
                                                     m_defaults.storedString(
                                                         SettingKey::style(Face::NowPlaying)));
    {
        const QSignalBlocker block(m_look);
        // Without a usable stored look the Cover item is sought, and if that isn't listed either,
        // findData() gives -1 and the first item is taken.
        const int index = m_look->findData(storedName(look.value_or(FaceStyle::Cover)));
        m_look->setCurrentIndex(std::max(0, index));
    }
    // A stored delay out of range or not a number reads as the nearest sound value.
    double delay = m_defaults.doubleValue(SettingKey::lyricsDelay);
    // Finiteness is tested first because clamp() would let NaN through. A stored 5.0 shows as 2.0,
    // and NaN or infinity as 0.0; the stored value itself stays until the user changes it.
    delay = std::isfinite(delay) ? std::clamp(delay, MinimumDelay, MaximumDelay) : 0.0;
    {
        const QSignalBlocker block(m_delay);
        m_delay->setValue(delay);
    }
    // Worded from the corrected delay, so the label and the spin box agree.
    m_delayText->setText(delayText(delay));
}
