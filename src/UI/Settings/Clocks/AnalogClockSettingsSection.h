#pragma once

#include <QWidget>

class Defaults;

// The Analog Clock face's settings: its look, the sweeping second hand and,
// while the Braun look is chosen, the dial colour.
class AnalogClockSettingsSection final : public QWidget
{
    Q_OBJECT

public:
    AnalogClockSettingsSection(Defaults &defaults, QWidget *parent = nullptr);

    QWidget *dialRow() const { return m_dial; }

private:
    Defaults &m_defaults;
    QWidget *m_dial;
};
