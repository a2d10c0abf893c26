/*
 * Builds the sound page: a master switch with volume, a row for each sound with a play button and
 * a switch, and the quiet option for calls. The switches and the slider are bound to their
 * settings, and the play buttons call the preview function passed in. Whatever depends on the
 * master switch is collected in m_followMaster while the form is built, and follow() enables or
 * disables that list at the start and whenever the master key changes.
 */
#include "UI/Settings/SoundSettings.h"

#include "Core/PlatformTexts.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsBinding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Serves as both the slider's maximum and the step count given to its binding; the two must agree.
constexpr int VolumeSteps = 100;
constexpr int SliderWidth = 200;

} // namespace

// The texts are plain literals that addRow() shows without passing them through tr(). With no
// default case, a compiler can warn when a new sound is left out; the empty pair after the switch
// covers values outside the enum.
SoundSettings::RowText SoundSettings::rowText(FoleySound sound)
{
    switch (sound) {
    case FoleySound::done:
        return {"Warm marimba", "A build or job is done"};
    case FoleySound::needsYou:
        return {"Brass double-ping", "An agent needs you"};
    case FoleySound::failed:
        return {"Soft wooden thud", "Something failed"};
    case FoleySound::tick:
        return {"Flip-clock tick", "Each minute on the Flip Clock"};
    case FoleySound::swipe:
        return {"Face swipe", "Changing the face"};
    case FoleySound::eyeBreak:
        return {"Singing bowl", "The end of a break"};
    case FoleySound::clear:
        return {"Crisp chime", "The frost clears as you sit up or blink"};
    }
    return {"", ""};
}

SoundSettings::SoundSettings(Defaults &defaults, Preview preview, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_preview(std::move(preview))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Sized before any row is added, because addRow() assigns by int(sound) and does not append.
    // The sound values must therefore run from 0 to one less than the size of allFoleySounds.
    m_switches.resize(qsizetype(allFoleySounds.size()));
    m_play.resize(qsizetype(allFoleySounds.size()));

    auto *first = new FormSection(QString(), this);
    layout->addWidget(first);
    m_master = first->addSwitch(tr("Play sounds"), defaults, QString::fromLatin1(SettingKey::chime));
    auto *volumeRow = new QWidget;
    auto *volumeLayout = new QHBoxLayout(volumeRow);
    volumeLayout->setContentsMargins(0, 0, 0, 0);
    volumeLayout->setSpacing(8);
    m_volume = new QSlider(Qt::Horizontal, volumeRow);
    m_volume->setRange(0, VolumeSteps);
    m_volume->setMaximumWidth(SliderWidth);
    m_volume->setAccessibleName(tr("Volume"));
    SettingsBinding::bindSlider(*m_volume,
                                defaults,
                                QString::fromLatin1(SettingKey::soundVolume),
                                VolumeSteps);
    volumeLayout->addWidget(m_volume);
    // Only the volume row follows the master switch, not the whole section: the switch sits in the
    // same section and would otherwise disable itself, with no way to turn it on again.
    m_followMaster.append(first->addLabelled(tr("Volume"), volumeRow));
    first->setFootnote(tr("Every sound is made by Velmarch as it plays, tuned to be heard across "
                          "the room without startling anyone."));

    auto *room = new FormSection(tr("Across the room"), this);
    layout->addWidget(room);
    for (FoleySound sound : {FoleySound::done, FoleySound::needsYou, FoleySound::failed})
        addRow(*room, sound);
    m_followMaster.append(room);

    auto *desk = new FormSection(tr("At the desk"), this);
    layout->addWidget(desk);
    for (FoleySound sound :
         {FoleySound::tick, FoleySound::swipe, FoleySound::eyeBreak, FoleySound::clear}) {
        // addRow() has to come first, as the next line looks up the switch it stores. The switch's
        // parent is the content widget given to addLabelled(), and rowOf() leads from there to the
        // row. Here the rows follow the master one by one, while the section itself stays enabled.
        addRow(*desk, sound);
        m_followMaster.append(FormSection::rowOf(m_switches.at(int(sound))->parentWidget()));
    }

    auto *quiet = new FormSection(tr("Quiet"), this);
    layout->addWidget(quiet);
    m_calls = quiet->addSwitch(tr("Quiet during calls"),
                               defaults,
                               QString::fromLatin1(SettingKey::muteDuringCalls));
    quiet->setFootnote(PlatformTexts::quietFootnote);
    m_followMaster.append(quiet);

    // Runs after the last append, so that the first pass reaches every dependent widget.
    follow();
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String(SettingKey::chime))
            follow();
    });
}

void SoundSettings::addRow(FormSection &section, FoleySound sound)
{
    const RowText text = rowText(sound);
    const QString title = QString::fromUtf8(text.title);
    auto *content = new QWidget;
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *play = new QToolButton(content);
    play->setText(QStringLiteral("▶"));
    play->setAutoRaise(true);
    play->setFixedSize(24, 24);
    play->setToolTip(tr("Play ") + title);
    play->setAccessibleName(tr("Play ") + title);
    connect(play, &QToolButton::clicked, this, [this, sound] {
        // The preview function may be empty, in which case a click does nothing.
        if (m_preview)
            m_preview(sound);
    });
    auto *toggle = FormSection::makeSwitch(content);
    toggle->setAccessibleName(title);
    SettingsBinding::bindSwitch(*toggle, m_defaults, SettingKey::sound(sound));
    layout->addWidget(play);
    layout->addWidget(toggle);
    section.addLabelled(title, content, QString::fromUtf8(text.description));
    // Kept under the sound's own number, so the order in which rows are added does not matter.
    m_switches[int(sound)] = toggle;
    m_play[int(sound)] = play;
}

void SoundSettings::follow()
{
    const bool on = m_defaults.boolValue(QString::fromLatin1(SettingKey::chime));
    // Disabling a widget disables its children too, so the play buttons go with their rows. Only
    // the enabled state changes: each sound keeps its stored setting and shows it again when the
    // master switch is turned back on.
    for (QWidget *widget : std::as_const(m_followMaster))
        widget->setEnabled(on);
}
