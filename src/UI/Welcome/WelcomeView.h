#pragma once

#include "UI/Welcome/WelcomeFlow.h"

#include <QHash>
#include <QWidget>

#include <functional>

class BrandSwitch;
class Defaults;
class QComboBox;
class QLabel;
class QPushButton;

// The walkthrough: the step capsules over the hero, the page of the current
// step and the bar. It is made anew at every opening, so each opening starts
// at the first step with fresh state.
class WelcomeView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize Size{640, 680};

    struct Actions
    {
        // Closes the walkthrough, then shows the desk display.
        std::function<void()> showNow;
        std::function<void()> openSettings;
        std::function<void()> close;
    };

    // lidAvailable: the lid-angle sensor exists, so the lid section shows.
    WelcomeView(Defaults &defaults, Actions actions, bool lidAvailable, QWidget *parent = nullptr);

    const WelcomeFlow &flow() const { return m_flow; }
    void go(int target);
    // The bar's button, or none while the step does not offer it.
    QPushButton *button(WelcomeButton which) const;
    QLabel *pageTitle() const { return m_title; }
    QLabel *pageSubtitle() const { return m_subtitle; }
    // The settings of the steps that have them; each writes its key at once.
    BrandSwitch *autoStartSwitch() const { return m_autoStart; }
    QComboBox *idlePicker() const { return m_idle; }
    BrandSwitch *batterySwitch() const { return m_battery; }
    BrandSwitch *lidSwitch() const { return m_lid; }
    QLabel *lidFootnote() const { return m_lidNote; }
    BrandSwitch *breaksSwitch() const { return m_breaks; }
    BrandSwitch *stretchSwitch() const { return m_stretch; }
    QWidget *progress() const { return m_progress; }

private:
    void press(WelcomeButton which);
    void showStep();
    QWidget *makeTriggerPage(bool lidAvailable);
    QWidget *makeBreaksPage();
    void showDependents();

    Defaults &m_defaults;
    Actions m_actions;
    QList<QWidget *> m_pages;
    QLabel *m_subtitle = nullptr;
    BrandSwitch *m_autoStart = nullptr;
    QComboBox *m_idle = nullptr;
    BrandSwitch *m_battery = nullptr;
    BrandSwitch *m_lid = nullptr;
    QLabel *m_lidNote = nullptr;
    BrandSwitch *m_breaks = nullptr;
    BrandSwitch *m_stretch = nullptr;
    WelcomeFlow m_flow;
    QWidget *m_progress = nullptr;
    QLabel *m_title = nullptr;
    QHash<WelcomeButton, QPushButton *> m_buttons;
};

// The window around the walkthrough: Escape closes it, and closing drops the
// walkthrough with all its state.
class WelcomeWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit WelcomeWindow(QWidget *parent = nullptr);

    void setContent(WelcomeView *view);
    WelcomeView *content() const { return m_view; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    WelcomeView *m_view = nullptr;
};
