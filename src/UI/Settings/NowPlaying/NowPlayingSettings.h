#pragma once

#include <QWidget>

class Defaults;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

// The Now Playing section of the face settings: the face's look and how
// much later the lyrics run than the player says.
class NowPlayingSettings final : public QWidget
{
    Q_OBJECT

public:
    static constexpr double MinimumDelay = -1.0;
    static constexpr double MaximumDelay = 2.0;
    static constexpr double DelayStep = 0.05;

    // The defaults are not owned and outlive the section.
    NowPlayingSettings(Defaults &defaults, QWidget *parent = nullptr);

    // "As the player says", "0.25 s later", "0.50 s earlier".
    static QString delayText(double seconds);

    QComboBox *lookPicker() const { return m_look; }
    QDoubleSpinBox *delayStepper() const { return m_delay; }
    QLabel *delayLabel() const { return m_delayText; }

private:
    void load();

    Defaults &m_defaults;
    QComboBox *m_look = nullptr;
    QDoubleSpinBox *m_delay = nullptr;
    QLabel *m_delayText = nullptr;
};
