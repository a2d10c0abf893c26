#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class HotKey;
class QLabel;
#include <QMessageBox>
class QPushButton;

// The "Show or hide the display" row: shows the global shortcut and records
// a new one. Leaving the screen ends a recording.
class HotKeyRecorder final : public QWidget
{
    Q_OBJECT

public:
    explicit HotKeyRecorder(HotKey &hotKey, QWidget *parent = nullptr);

    QPushButton *button() const { return m_button; }
    QLabel *hint() const { return m_hint; }
    // The refusal alert while it shows.
    QMessageBox *alert() const { return m_alert; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void update();
    void refuse(const QString &label);

    HotKey &m_hotKey;
    QPushButton *m_button = nullptr;
    QLabel *m_hint = nullptr;
    QPointer<QMessageBox> m_alert;
};
