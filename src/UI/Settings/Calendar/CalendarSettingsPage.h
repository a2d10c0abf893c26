#pragma once

#include <QWidget>

class BrandSwitch;
class CalendarModel;
class Defaults;
class QComboBox;
class QLabel;

// The Calendar face's settings: its look, how many calendars were found,
// and hiding names for a display that others can see.
class CalendarSettingsPage final : public QWidget
{
    Q_OBJECT

public:
    // Reads the user's calendar folders itself.
    explicit CalendarSettingsPage(Defaults &defaults, QWidget *parent = nullptr);
    // The model is not owned; none reads as no calendars.
    CalendarSettingsPage(Defaults &defaults, CalendarModel *model, QWidget *parent = nullptr);

    // How many calendars or task lists were found, in words.
    static QString countText(int count, const QString &one, const QString &many);

    QComboBox *lookPicker() const { return m_look; }
    QLabel *calendarsLabel() const { return m_calendars; }
    QLabel *remindersLabel() const { return m_reminders; }
    BrandSwitch *hideNamesSwitch() const { return m_hide; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    Defaults &m_defaults;
    CalendarModel *m_model;
    QComboBox *m_look = nullptr;
    QLabel *m_calendars = nullptr;
    QLabel *m_reminders = nullptr;
    BrandSwitch *m_hide = nullptr;
};
