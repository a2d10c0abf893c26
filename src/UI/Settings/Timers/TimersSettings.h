#pragma once

#include <QWidget>

class Defaults;
class QComboBox;

// The pomodoro lengths. The timer store follows the three settings and
// re-times a running pomodoro when they change.
class TimersSettings final : public QWidget
{
    Q_OBJECT

public:
    TimersSettings(Defaults &defaults, QWidget *parent = nullptr);

    QComboBox *focus() const { return m_focus; }
    QComboBox *rest() const { return m_rest; }
    QComboBox *longRest() const { return m_longRest; }

private:
    QComboBox *m_focus;
    QComboBox *m_rest;
    QComboBox *m_longRest;
};
