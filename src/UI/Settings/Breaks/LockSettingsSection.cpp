/*
 * Fills two pickers with minute choices and ties each to its own integer key, so a choice ends up
 * in the settings and nothing here locks the computer. The constructor gives each picker its rows
 * first and binds it afterwards, when the list of choices is complete. The footnote is set once
 * from a flag the caller passes in and does not follow later changes.
 */
#include "UI/Settings/Breaks/LockSettingsSection.h"

#include "Core/Settings/Defaults.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsBinding.h"

#include <QComboBox>
#include <QVBoxLayout>

QString LockSettingsSection::footer(bool lockNowAvailable)
{
    QString text = tr("While Velmarch shows, your computer is awake and unlocked. Lock when I come "
                      "back keeps Velmarch on screen, and ending it then goes to the lock screen "
                      "instead of your desktop. Lock the computer after is stricter, but hides "
                      "Velmarch behind the lock screen.");
    // The addition starts with a space because it is joined straight onto the text above; a
    // translation has to keep it.
    if (!lockNowAvailable)
        text += tr(" On this computer it locks by starting the screen saver, which locks only if "
                   "your desktop asks for a password when the screen saver begins.");
    return text;
}

LockSettingsSection::LockSettingsSection(Defaults &defaults, bool lockNowAvailable, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *section = new FormSection(tr("Locking"), this);
    layout->addWidget(section);
    m_return = section->addPicker(tr("Lock when I come back"));
    // The number travels as item data, apart from the translated words: 5 shows "After 5 min on
    // screen" and carries 5, while 0 reads as Off.
    for (int m : ReturnChoices)
        m_return->addItem(m == 0 ? tr("Off") : tr("After %1 min on screen").arg(m), qint64(m));
    m_after = section->addPicker(tr("Lock the computer after"));
    for (int m : AfterChoices)
        m_after->addItem(m == 0 ? tr("Off") : tr("%1 min on screen").arg(m), qint64(m));
    SettingsBinding::bindPicker(*m_return,
                                defaults,
                                ReturnKey,
                                Defaults::Type::Integer,
                                defaults.integer(ReturnKey));
    SettingsBinding::bindPicker(*m_after,
                                defaults,
                                AfterKey,
                                Defaults::Type::Integer,
                                defaults.integer(AfterKey));
    section->setFootnote(footer(lockNowAvailable));
}
