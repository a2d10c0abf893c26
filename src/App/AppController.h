#pragma once

#include "App/PlatformServices.h"
#include "Core/Jobs/Job.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Time/SystemClock.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QWidget>

#include <functional>
#include <memory>

class AutoStart;
class BackdropPower;
class BackdropReselection;
class CallDetector;
class CommandChannel;
class ContinuousSleep;
class DisplayController;
class FaceListModel;
class HotKey;
class LidPose;
class LidTrigger;
class Foley;
class SystemSources;

// The composition root: creates and owns what lives as long as the process.
class AppController final : public QObject
{
    Q_OBJECT

public:
    enum class Launch { Running, HandedOver };
    using Platform = std::function<PlatformServices()>;

    // The platform is probed at launch, once this process is the only one.
    // Without a clock the controller keeps the system's; tests pass their own.
    explicit AppController(Platform platform = PlatformServices::probe,
                           Clock *clock = nullptr,
                           QObject *parent = nullptr);
    ~AppController() override;

    // HandedOver when another instance runs: it was asked to open its
    // settings, and this process should exit.
    Launch start();
    // Everything after the single-instance check, in order.
    void launch();

    Defaults &defaults() { return m_defaults; }
    JobStore &jobs() { return m_jobs; }
    DisplayController *display() const { return m_display; }
    AutoStart *autoStart() const { return m_autoStart; }
    SystemSources *sources() const { return m_sources; }
    PlatformServices &platform() { return m_platform; }
    QWidget *settingsWindow() const { return m_settingsWindow; }
    QWidget *welcomeWindow() const { return m_welcomeWindow; }
    // What the last away summary listed.
    const QList<Job> &lastAwaySummary() const { return m_lastAwaySummary; }

    // The global hot key: hides a showing display, else shows one.
    void hotKeyPressed();

    // Runs when the scheduled lock's sleep ends; tests call it by hand.
    void scheduledLockFired();

    // "welcomeSeen" false, and not under the platform's UI-test runner.
    static bool welcomeShowsAtLaunch(const Defaults &defaults, const QProcessEnvironment &env);

private:
    void openSettings();
    void showWelcome();
    void showingChanged(bool shown);
    void updateSources();
    void awayChanged(bool shown);
    void scheduleLock(bool armed);
    double idleSeconds() const;
    static void showAsApp(QWidget *window);
    Foley *foley();

    Platform m_platformFactory;
    SystemClock m_systemClock;
    Clock &m_clock;
    Defaults m_defaults;
    JobStore m_jobs;
    PlatformServices m_platform;
    std::unique_ptr<CallDetector> m_calls;
    std::unique_ptr<Foley> m_foley;
    std::unique_ptr<FaceListModel> m_faceList;
    std::unique_ptr<BackdropPower> m_backdropPower;
    std::unique_ptr<BackdropReselection> m_backdropReselection;
    CommandChannel *m_channel = nullptr;
    DisplayController *m_display = nullptr;
    AutoStart *m_autoStart = nullptr;
    HotKey *m_hotKey = nullptr;
    LidPose *m_lid = nullptr;
    LidTrigger *m_lidTrigger = nullptr;
    SystemSources *m_sources = nullptr;
    ContinuousSleep *m_lockSleep = nullptr;
    QDateTime m_lockStart;
    QHash<QString, JobState> m_statesAtShow;
    QList<Job> m_lastAwaySummary;
    QPointer<QWidget> m_settingsWindow;
    QPointer<QWidget> m_welcomeWindow;
    bool m_launched = false;
};
