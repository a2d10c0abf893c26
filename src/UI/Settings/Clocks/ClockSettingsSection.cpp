/*
 * Lays out the digital clock's look, the hours and seconds settings, a group of flip card options
 * and a footnote. The look decides what shows below: follow hides or shows the flip group and
 * words the footnote, once at the end of building and again when the look's key changes. The
 * rounding slider is bound by hand, because the setting is a fraction and the slider counts whole
 * steps.
 */
#include "UI/Settings/Clocks/ClockSettingsSection.h"

#include "Core/Clocks/ClockHours.h"
#include "Core/Faces/FaceStyle.h"
#include "Core/PlatformTexts.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Clocks/SkyImages.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Settings/Clocks/FaceStylePicker.h"
#include "UI/Settings/Clocks/StringPicker.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsBinding.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString HoursKey = SettingKey::clockHours;
const QString SecondsKey = SettingKey::clockSeconds;

} // namespace

ClockSettingsSection::ClockSettingsSection(Defaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_flip(new QWidget(this))
    , m_radius(new QSlider(Qt::Horizontal, m_flip))
    , m_footnote(new QLabel(this))
{
    // The settings page heads the section with the face's title.
    QVBoxLayout *column = FormSection::rowsOf(this);
    column->addWidget(new FaceStylePicker(Face::DigitalClock, defaults, this));

    QComboBox *hours = FormSection::makePicker(this);
    hours->addItem(PlatformTexts::hoursAuto, storedName(ClockHours::Auto));
    hours->addItem(tr("12-hour"), storedName(ClockHours::Twelve));
    hours->addItem(tr("24-hour"), storedName(ClockHours::TwentyFour));
    StringPicker::bind(*hours, defaults, HoursKey, storedName(ClockHours::Auto));
    column->addWidget(FormSection::labelledRow(tr("Hours"), hours, {}, this));
    BrandSwitch *seconds = FormSection::makeSwitch(this);
    SettingsBinding::bindSwitch(*seconds, defaults, SecondsKey, false);
    column->addWidget(FormSection::labelledRow(tr("Show seconds"), seconds, {}, this));

    QVBoxLayout *flipRows = FormSection::rowsOf(m_flip);
    BrandSwitch *gloss = FormSection::makeSwitch(m_flip);
    SettingsBinding::bindSwitch(*gloss, defaults, QString::fromLatin1(SettingKey::flipGloss), true);
    flipRows->addWidget(FormSection::labelledRow(tr("Glossy flaps"), gloss, {}, m_flip));
    // The range has to be set before showRadius runs: a slider limits its value to the range, and
    // the default one ends at 99.
    m_radius->setRange(0, SliderSteps);
    m_radius->setMaximumWidth(200);
    flipRows->addWidget(FormSection::labelledRow(tr("Corner rounding"), m_radius, {}, m_flip));
    column->addWidget(m_flip);

    const QString radiusKey = QString::fromLatin1(SettingKey::flipRadius);
    // Turns the stored fraction into a slider step: 0.25 gives 250, and 1.7 is cut to 1.0 and
    // gives 1000. A value that is not finite shows the middle, 500.
    const auto showRadius = [this, radiusKey] {
        const double stored = m_defaults.doubleValue(radiusKey);
        const double value = std::isfinite(stored) ? qBound(0.0, stored, 1.0) : 0.5;
        // Without the blocker, showing a value would write it back rounded: a stored 0.3337 shows
        // as step 334 and would turn into 0.334.
        const QSignalBlocker quiet(m_radius);
        m_radius->setValue(int(std::lround(value * SliderSteps)));
    };
    showRadius();
    // Every move of the slider is stored at once, by mouse or keyboard. The change then comes back
    // through showRadius, which finds the same step, so the slider stays where it is.
    connect(m_radius, &QSlider::valueChanged, this, [this, radiusKey](int value) {
        m_defaults.setDouble(radiusKey, double(value) / SliderSteps);
    });

    m_footnote->setTextFormat(Qt::PlainText);
    m_footnote->setWordWrap(true);
    m_footnote->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_footnote);

    follow();
    connect(&m_defaults, &Defaults::changed, this, [this, showRadius, radiusKey](const QString &key) {
        if (key == SettingKey::style(Face::DigitalClock))
            follow();
        else if (key == radiusKey)
            showRadius();
    });
}

QString ClockSettingsSection::footnote(bool solar, bool picturesShipped)
{
    QString text = QStringLiteral(
        "On the display, swipe up or down with two fingers, or press the up and down arrows, to "
        "change the look. Hours and seconds apply to every clock; the typeface is under "
        "Appearance › Typography.");
    // The credits start with a blank line of their own, as they are appended to the general text.
    if (solar && picturesShipped) {
        text += QStringLiteral(
            "\n\nSolar Horizon pictures: Earth, NASA Visible Earth · Moon, NASA/SDIO Clementine "
            "mission, courtesy of the USGS Astrogeology Research Program · Sun, drawn by Velmarch. "
            "NASA does not endorse Velmarch.");
    }
    return text;
}

void ClockSettingsSection::follow()
{
    // styleIn may give no look. An empty optional equals neither Flip nor Solar, so the flip group
    // is hidden and the credits are left out.
    const std::optional<FaceStyle> look = styleIn(Face::DigitalClock, m_defaults);
    m_flip->setVisible(look == FaceStyle::Flip);
    // One picture out of the three is enough for the credits, which are then shown in full.
    const bool pictures = SkyImages::sun() || SkyImages::moon() || SkyImages::earth();
    m_footnote->setText(footnote(look == FaceStyle::Solar, pictures));
}
