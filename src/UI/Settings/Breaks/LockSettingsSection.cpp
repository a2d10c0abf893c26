#include "UI/Settings/Breaks/LockSettingsSection.h"

#include "Core/Settings/Defaults.h"
#include "UI/Settings/SettingsBinding.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

static QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QString LockSettingsSection::footer(bool lockNowAvailable)
{
    QString text = tr("While Velmarch shows, your computer is awake and unlocked. Lock when I come "
                      "back keeps Velmarch on screen, and ending it then goes to the lock screen "
                      "instead of your desktop. Lock the computer after is stricter, but hides "
                      "Velmarch behind the lock screen.");
    if (!lockNowAvailable)
        text += tr(" On this computer it locks by starting the screen saver, which locks only if "
                   "your desktop asks for a password when the screen saver begins.");
    return text;
}

LockSettingsSection::LockSettingsSection(Defaults &defaults, bool lockNowAvailable, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    QLabel *header = plainLabel(tr("Locking"), this);
    QFont font = header->font();
    font.setBold(true);
    header->setFont(font);
    layout->addWidget(header);

    auto addRow = [&](const QString &label, QComboBox *picker) {
        auto *row = new QHBoxLayout;
        row->addWidget(plainLabel(label, this), 1);
        row->addWidget(picker);
        layout->addLayout(row);
    };
    m_return = new QComboBox(this);
    for (int m : ReturnChoices)
        m_return->addItem(m == 0 ? tr("Off") : tr("After %1 min on screen").arg(m), qint64(m));
    addRow(tr("Lock when I come back"), m_return);
    m_after = new QComboBox(this);
    for (int m : AfterChoices)
        m_after->addItem(m == 0 ? tr("Off") : tr("%1 min on screen").arg(m), qint64(m));
    addRow(tr("Lock the computer after"), m_after);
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

    QLabel *foot = plainLabel(footer(lockNowAvailable), this);
    foot->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(foot);
}
