/*
 * Shows the global shortcut on a button and lets the user record another. HotKey holds the
 * shortcut and the recording state; this widget starts or stops a recording, and update() rewrites
 * the texts whenever HotKey signals a change. A combination that is refused comes back through the
 * callback given to record() and opens an alert.
 */
#include "UI/Settings/HotKeyRecorder.h"

#include "Core/PlatformTexts.h"
#include "Platform/HotKey.h"
#include "UI/Settings/FormSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

HotKeyRecorder::HotKeyRecorder(HotKey &hotKey, QWidget *parent)
    : QWidget(parent)
    , m_hotKey(hotKey)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    auto *row = new QHBoxLayout;
    row->addWidget(FormSection::plainLabel(tr("Show or hide the display"), this), 1);
    m_button = new QPushButton(this);
    m_button->setAccessibleDescription(tr("Records a new shortcut. Escape cancels."));
    row->addWidget(m_button);
    layout->addLayout(row);
    m_hint = FormSection::secondaryLabel(QString(), this);
    layout->addWidget(m_hint);

    connect(m_button, &QPushButton::clicked, this, [this] {
        // A second click while recording cancels it.
        if (m_hotKey.isRecording()) {
            m_hotKey.stopRecording();
            return;
        }
        // The callback is handed to HotKey, a separate object, so it holds a QPointer and does
        // nothing if this widget has been destroyed.
        m_hotKey.record([self = QPointer<HotKeyRecorder>(this)](const HotKeyCombo &combo) {
            if (self)
                self->refuse(combo.label());
        });
    });
    connect(&m_hotKey, &HotKey::comboChanged, this, &HotKeyRecorder::update);
    connect(&m_hotKey, &HotKey::isRecordingChanged, this, &HotKeyRecorder::update);
    update();
}

// Refreshes texts and states from HotKey. It hides QWidget::update(), so a plain update() in this
// class does not request a repaint.
void HotKeyRecorder::update()
{
    const bool recording = m_hotKey.isRecording();
    m_button->setText(recording ? tr("Press a shortcut…") : m_hotKey.label());
    // Read as the row's label and then what the button shows.
    m_button->setAccessibleName(tr("Show or hide the display") + QStringLiteral(", ")
                                + m_button->text());
    // Without a global grab nothing could be registered: say so instead of refusing every key.
    const bool usable = m_hotKey.canRecord();
    m_button->setEnabled(usable);
    m_hint->setText(!usable ? m_hotKey.unavailableHint() : PlatformTexts::hotKeyHint);
    // The hint shows in two cases: the reason when recording is unavailable, and the help text
    // during a recording.
    m_hint->setVisible(!usable || recording);
}

void HotKeyRecorder::refuse(const QString &label)
{
    // At most one alert exists at a time. The pointer is a QPointer, so it is null once a closed
    // alert has deleted itself, and deleting null does nothing.
    delete m_alert;
    m_alert = new QMessageBox(QMessageBox::Warning,
                              label + tr(" is already in use"),
                              label + tr(" is already in use"),
                              QMessageBox::Ok,
                              this);
    m_alert->setTextFormat(Qt::PlainText);
    // The combination named here is the one HotKey holds now, not the refused one in the title.
    m_alert->setInformativeText(PlatformTexts::hotKeyRefused.arg(m_hotKey.combo().label()));
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the callback from HotKey is not held up until the user answers.
    m_alert->open();
}

// Also runs when a parent is hidden, for example on a change of page, and stops the recording
// before the base class handles the event.
void HotKeyRecorder::hideEvent(QHideEvent *event)
{
    m_hotKey.stopRecording();
    QWidget::hideEvent(event);
}
