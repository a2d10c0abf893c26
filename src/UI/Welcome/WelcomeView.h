#pragma once

#include "Core/Faces/Face.h"
#include "Core/Jobs/JobState.h"
#include "Core/Sound/FoleySound.h"
#include "Core/Time/SystemClock.h"
#include "UI/Welcome/ShowcaseDemo.h"
#include "UI/Welcome/WelcomeFlow.h"

#include <QDateTime>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QProcessEnvironment>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BrandSwitch;
class Clock;
class Defaults;
class FaceListModel;
class LidPose;
class LoginItem;
class MotionPreference;
class QAbstractButton;
class QGridLayout;
class QStackedLayout;
class QVariantAnimation;
class WelcomeHero;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

// The shared objects the walkthrough's pages act on; each may be null, and
// what needs it is then left out.
struct WelcomeServices
{
    FaceListModel *faces = nullptr;
    LoginItem *loginItem = nullptr;
    const Clock *clock = nullptr;
    MotionPreference *motion = nullptr;
    // Starts a real eye break that is never recorded.
    std::function<void()> tryBreak;
    // Plays a sound whatever its own switch says.
    std::function<void(FoleySound)> previewSound;
    // Asks for the Downloads folder and stores the answer.
    std::function<bool()> askDownloads;
    // The folder asked about, to say when it is missing; empty: the desktop's.
    QString downloadsFolder;
    // A lid poller of the walkthrough's own, never the application's; none
    // without a sensor.
    std::function<std::unique_ptr<LidPose>()> makeLid;
    // An angle to use while the poller has none; the application gives none.
    std::optional<double> fixedLidAngle;
    // Off for test hosts: the demo cycle shows its last state, still, and the
    // lid is never polled.
    bool animates = true;
};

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

    using Services = WelcomeServices;

    // lidAvailable: the lid-angle sensor exists, so the lid section shows.
    WelcomeView(Defaults &defaults,
                Actions actions,
                bool lidAvailable,
                Services services = {},
                QWidget *parent = nullptr);
    ~WelcomeView() override;

    // False in a test host: nothing animates and the lid is never polled.
    static bool animates(const QProcessEnvironment &env);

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
    WelcomeHero *hero() const { return m_hero; }
    QWidget *page(int step) const { return m_pages.value(step); }
    bool reducesMotion() const;
    // The laptop and the intro's beats have risen into place, or are rising.
    bool hasAppeared() const { return m_appeared; }
    bool isEntering() const;
    // The page change is still sliding or fading in.
    bool isChangingPage() const;
    // A picture of the page being left, sliding and fading out; none once
    // the change is over.
    QWidget *leavingPage() const { return m_leaving; }
    // The intro's beats, the try-it tiles and the face switches.
    QList<QLabel *> beatBodies() const { return m_beatBodies; }
    QAbstractButton *tile(ShowcaseDemo demo) const { return m_tiles.value(int(demo)); }
    ShowcaseDemo trying() const { return m_trying; }
    LidPose *lidPose() const { return m_lidPose.get(); }
    bool lidPast() const { return m_lidPast; }
    std::optional<double> lidAngle() const;
    std::optional<JobState> signal() const { return m_signal; }
    BrandSwitch *faceSwitch(Face face) const { return m_faceSwitches.value(int(face)); }
    QLabel *downloadsStatus() const { return m_downloadsStatus; }
    QPushButton *downloadsButton() const { return m_downloadsButton; }
    BrandSwitch *loginSwitch() const { return m_login; }
    QPushButton *openSettingsButton() const { return m_openSettings; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void press(WelcomeButton which);
    void showStep();
    void slideIn(QWidget *page, const QPixmap &left = {}, const QRect &leftPlace = {});
    void enter();
    void runDemo();
    void showHero();
    QWidget *makeIntroPage();
    QWidget *makeShowcasePage(bool lidAvailable);
    void showDemoBlock();
    QWidget *makeFacesPage();
    void showFaceSwitches();
    QWidget *makeExtrasPage();
    void showDownloads();
    void updateLidWatch();
    void updateLidPast();
    QWidget *makeTriggerPage(bool lidAvailable);
    QWidget *makeBreaksPage();
    void showDependents();

    Defaults &m_defaults;
    Actions m_actions;
    Services m_services;
    SystemClock m_systemClock;
    const Clock &m_clock;
    QDateTime m_opened;
    bool m_appeared = false;
    QVariantAnimation *m_entrance = nullptr;
    QList<QWidget *> m_beats;
    WelcomeHero *m_hero = nullptr;
    QTimer *m_demoTimer = nullptr;
    qsizetype m_demoBeat = 0;
    QVariantAnimation *m_slide = nullptr;
    QPointer<QWidget> m_leaving;
    QList<QLabel *> m_beatBodies;
    QHash<int, QAbstractButton *> m_tiles;
    ShowcaseDemo m_trying = ShowcaseDemo::Flip;
    std::optional<JobState> m_signal;
    QWidget *m_demoSlot = nullptr;
    QWidget *m_demoBlock = nullptr;
    QHash<int, BrandSwitch *> m_faceSwitches;
    std::optional<bool> m_downloadsAllowed;
    QLabel *m_downloadsNote = nullptr;
    QLabel *m_downloadsStatus = nullptr;
    QPushButton *m_downloadsButton = nullptr;
    BrandSwitch *m_login = nullptr;
    QLabel *m_loginProblem = nullptr;
    QPushButton *m_openSettings = nullptr;
    QWidget *m_pageSlot = nullptr;
    bool m_syncing = false;
    std::unique_ptr<LidPose> m_lidPose;
    bool m_lidPast = false;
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

signals:
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    WelcomeView *m_view = nullptr;
};
