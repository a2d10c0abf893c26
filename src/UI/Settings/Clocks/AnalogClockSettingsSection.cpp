/*
 * Stacks the look picker, the sweep switch and the dial picker, each bound to its own setting. The
 * dial row sits in a widget of its own, m_dial, so that label and picker can be hidden together.
 * Its visibility is worked out from the stored look, once while building and again whenever that
 * key changes, so a change made outside this section counts too.
 */
#include "UI/Settings/Clocks/AnalogClockSettingsSection.h"

#include "Core/Clocks/BraunDial.h"
#include "Core/Faces/FaceStyle.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Clocks/AnalogClockFace.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Settings/Clocks/FaceStylePicker.h"
#include "UI/Settings/Clocks/StringPicker.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsBinding.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

AnalogClockSettingsSection::AnalogClockSettingsSection(Defaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_dial(new QWidget(this))
{
    // The settings page heads the section with the face's title.
    QVBoxLayout *column = FormSection::rowsOf(this);
    column->addWidget(new FaceStylePicker(Face::AnalogClock, defaults, this));

    BrandSwitch *sweep = FormSection::makeSwitch(this);
    SettingsBinding::bindSwitch(*sweep, defaults, SettingKey::analogSweep, false);
    column->addWidget(FormSection::labelledRow(tr("Sweeping second hand"), sweep, {}, this));

    QComboBox *dial = FormSection::makePicker(m_dial);
    for (BraunDial d : allBraunDials())
        dial->addItem(label(d), storedName(d));
    // Dark is the row shown while nothing is stored or the stored name matches no dial; showing it
    // writes nothing.
    StringPicker::bind(*dial, defaults, QStringLiteral("braunDial"), storedName(BraunDial::Dark));
    FormSection::rowsOf(m_dial)->addWidget(FormSection::labelledRow(tr("Dial"), dial, {}, m_dial));
    column->addWidget(m_dial);

    const auto follow = [this] {
        // Hiding the row leaves the stored dial alone, so the same choice is back when Braun is
        // picked again.
        m_dial->setVisible(styleIn(Face::AnalogClock, m_defaults) == FaceStyle::Braun);
    };
    follow();
    connect(&m_defaults, &Defaults::changed, this, [follow](const QString &key) {
        if (key == SettingKey::style(Face::AnalogClock))
            follow();
    });
}
