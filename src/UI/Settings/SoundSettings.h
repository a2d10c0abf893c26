#pragma once

#include "Core/Sound/FoleySound.h"

#include <QWidget>

#include <functional>

class BrandSwitch;
class Defaults;
class FormSection;
class QSlider;
class QToolButton;

// The Sound page: the sounds as a whole and one by one, their volume, and
// quiet during calls. It only writes settings; the player reads them.
class SoundSettings final : public QWidget
{
    Q_OBJECT

public:
    using Preview = std::function<void(FoleySound)>;

    SoundSettings(Defaults &defaults, Preview preview, QWidget *parent = nullptr);

    struct RowText
    {
        const char *title;
        const char *description;
    };
    static RowText rowText(FoleySound sound);

    BrandSwitch *playSounds() const { return m_master; }
    QSlider *volume() const { return m_volume; }
    BrandSwitch *switchFor(FoleySound sound) const { return m_switches.at(int(sound)); }
    QToolButton *playButton(FoleySound sound) const { return m_play.at(int(sound)); }
    BrandSwitch *quietDuringCalls() const { return m_calls; }

private:
    void addRow(FormSection &section, FoleySound sound);
    void follow();

    Defaults &m_defaults;
    Preview m_preview;
    BrandSwitch *m_master = nullptr;
    QSlider *m_volume = nullptr;
    QList<BrandSwitch *> m_switches;
    QList<QToolButton *> m_play;
    BrandSwitch *m_calls = nullptr;
    QList<QWidget *> m_followMaster;
};
