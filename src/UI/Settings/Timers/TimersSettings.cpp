/*
 * Builds a form of three drop-downs for the pomodoro lengths and ties each one to its own integer
 * setting. The pickers are created and filled in the initialiser list, so the choices are in place
 * before the rows are laid out and the bindings made.
 */
#include "UI/Settings/Timers/TimersSettings.h"

#include "Core/Settings/SettingKey.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsBinding.h"

#include <QComboBox>
#include <QVBoxLayout>

static QComboBox *minutesPicker(std::initializer_list<int> choices, QWidget *parent)
{
    // Each number goes in twice, as the text to read and as the item's data: 25 shows as "25 min"
    // and carries the int 25.
    QComboBox *picker = FormSection::makePicker(parent);
    for (int minutes : choices)
        picker->addItem(QObject::tr("%1 min").arg(minutes), minutes);
    return picker;
}

TimersSettings::TimersSettings(Defaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_focus(minutesPicker({15, 20, 25, 30, 45, 50, 60, 90}, this))
    , m_rest(minutesPicker({3, 5, 10, 15}, this))
    , m_longRest(minutesPicker({10, 15, 20, 30}, this))
{
    QVBoxLayout *rows = FormSection::rowsOf(this);
    rows->addWidget(FormSection::labelledRow(tr("Pomodoro focus"), m_focus, {}, this));
    rows->addWidget(FormSection::labelledRow(tr("Break"), m_rest, {}, this));
    rows->addWidget(
        FormSection::labelledRow(tr("Long break, after four rounds"), m_longRest, {}, this));
    // The Integer type matches the int item data, so the stored value is a plain count of minutes.
    SettingsBinding::bindPicker(*m_focus,
                                defaults,
                                QString::fromLatin1(SettingKey::pomodoroFocus),
                                Defaults::Type::Integer);
    SettingsBinding::bindPicker(*m_rest,
                                defaults,
                                QString::fromLatin1(SettingKey::pomodoroBreak),
                                Defaults::Type::Integer);
    SettingsBinding::bindPicker(*m_longRest,
                                defaults,
                                QString::fromLatin1(SettingKey::pomodoroLongBreak),
                                Defaults::Type::Integer);
}
