/*
 * Edits a single stored text and keeps the editor and the defaults in step both ways. Each edit is
 * written at once and the box resized, while a change made elsewhere comes back through
 * Defaults::changed.
 */
#include "UI/Settings/Note/NoteSettings.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "UI/Settings/FormSection.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

NoteSettings::NoteSettings(Defaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_message(new QPlainTextEdit(this))
{
    const QString key = QString::fromLatin1(SettingKey::note);
    FormSection::rowsOf(this)->addWidget(
        FormSection::labelledRow(tr("Message"), m_message, {}, this));
    // The prompt shows only while empty and is never stored.
    m_message->setPlaceholderText(tr("Back at 3pm"));
    m_message->setTabChangesFocus(true);
    m_message->setPlainText(defaults.string(key));
    m_message->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    fitHeight();
    connect(m_message, &QPlainTextEdit::textChanged, this, [this, &defaults, key] {
        defaults.setString(key, m_message->toPlainText());
        fitHeight();
    });
    connect(&defaults, &Defaults::changed, this, [this, &defaults, key](const QString &changed) {
        // After an edit typed here both texts are equal and nothing happens; setting the text
        // again would throw the cursor back to the start.
        if (changed == key && m_message->toPlainText() != defaults.string(key)) {
            // Blocked so that the text isn't written straight back, which is why fitHeight() is
            // called by hand.
            const QSignalBlocker quiet(m_message);
            m_message->setPlainText(defaults.string(key));
            fitHeight();
        }
    });
}

void NoteSettings::fitHeight()
{
    // Grows with its content from one line to four.
    const int lines = qBound(1, m_message->document()->lineCount(), MaximumLines);
    const QFontMetrics metrics(m_message->font());
    const int frame = 2 * int(m_message->document()->documentMargin())
                      + 2 * m_message->frameWidth();
    m_message->setFixedHeight(lines * metrics.lineSpacing() + frame);
}
