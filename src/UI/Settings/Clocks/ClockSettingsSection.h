#pragma once

#include <QWidget>

class Defaults;
class QLabel;
class QSlider;
class QAbstractButton;

// The Clock face's settings: its look, the hour format and seconds shared
// by every clock, and the flip cards' gloss and rounding while the flip
// look is chosen, with the footnote below.
class ClockSettingsSection final : public QWidget
{
    Q_OBJECT

public:
    // Sliders run over whole steps; the setting is 0 to 1.
    static constexpr int SliderSteps = 1000;

    ClockSettingsSection(Defaults &defaults, QWidget *parent = nullptr);

    // The footnote for the stored look; the picture credits follow it only
    // with the solar look and only while its pictures ship.
    static QString footnote(bool solar, bool picturesShipped);

    QWidget *flipOptions() const { return m_flip; }
    QLabel *footnoteLabel() const { return m_footnote; }
    QSlider *radiusSlider() const { return m_radius; }

private:
    void follow();

    Defaults &m_defaults;
    QWidget *m_flip;
    QSlider *m_radius;
    QLabel *m_footnote;
};
