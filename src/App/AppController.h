#pragma once

#include "App/PlatformServices.h"
#include "Core/Away/AwaySession.h"
#include "Core/Jobs/Job.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Time/SystemClock.h"

#include <QDateTime>
#include <QObject>
#include <QProcessEnvironment>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class EdgeFog;
class PostureWatch;
class AutoStart;
class BatteriesModel;
class HostStats;
class SystemStatsModel;
class BreakController;
class BreakWindows;
class DesktopBreakSensors;
class CalendarModel;
class HttpLyricsFetch;
class HttpWeatherFetcher;
class WeatherModel;
class AwaySummaryPanel;
class BackdropPower;
class BackdropReselection;
class CallDetector;
class CommandChannel;
class DisplayController;
class FaceListModel;
class HotKey;
class LidPose;
class LidTrigger;
class LoginItem;
class MenuBarItem;
class SettingsWindow;
class Foley;
class SystemSources;
class TimerStore;

// The composition root: creates and owns what lives as long as the process.
// Members are declared in the order they may depend on each other, so they
// are destroyed in the reverse order with no list of deletes.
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
    // settings, or to import the theme pack at packPath, and this process
    // should exit.
    // toggleDisplay: show or hide the display, as the hot key does, in the
    // running instance or in this one once it runs.
    Launch start(const QString &packPath = {}, bool toggleDisplay = false);
    // Everything after the single-instance check, in order.
    void launch();

    Defaults &defaults() { return m_defaults; }
    JobStore &jobs() { return m_jobs; }
    TimerStore *timers() const { return m_timers.get(); }
    DisplayController *display() const { return m_display.get(); }
    AutoStart *autoStart() const { return m_autoStart.get(); }
    SystemSources *sources() const { return m_sources.get(); }
    BreakController *breaks() const { return m_breaks.get(); }
    PlatformServices &platform() { return m_platform; }
    AwaySession &away() { return m_away; }
    QWidget *settingsWindow() const;
    QWidget *welcomeWindow() const { return m_welcomeWindow.get(); }
    MenuBarItem *menuBarItem() const { return m_menuBar.get(); }
    AwaySummaryPanel *summary() const { return m_summary.get(); }

    // The global hot key: hides a showing display, else shows one.
    void hotKeyPressed();
    // Closes the sound output for good: the session ends.
    void endSound();

    // Run by the platform's UI-test runner: the settings stay in memory, and
    // the store is left as it was found.
    static bool isTestHost(const QProcessEnvironment &env);
    // "welcomeSeen" false, and not under the platform's UI-test runner.
    static bool welcomeShowsAtLaunch(const Defaults &defaults, const QProcessEnvironment &env);
    // Test-only: VELMARCH_BREAK_SECONDS_FOR_TESTS makes every eye break due
    // after that many seconds of screen time and last as long; 0 when unset.
    static int testBreakSeconds(const QProcessEnvironment &env);

    // Opens the settings on Appearance and imports the theme pack there.
    void importPack(const QString &path);

private:
    // The tray item and the login entry: after the first frame of a display
    // that opens at launch.
    void finishLaunch();
    void openSettings();
    QWidget *makeMenuPanel();
    void showWelcome();
    void showingChanged(bool shown);
    void updateSources();
    void awayChanged(bool shown);
    void lockDue();
    std::chrono::milliseconds idle() const;
    static void showAsApp(QWidget *window);
    Foley *foley();
    CallDetector *calls();
    void startBreaks();
    void startPosture();

    Platform m_platformFactory;
    SystemClock m_systemClock;
    Clock &m_clock;
    Defaults m_defaults;
    JobStore m_jobs;
    PlatformServices m_platform;
    AwaySession m_away;
    // Made at launch; each may use those above it.
    std::unique_ptr<CallDetector> m_calls;
    std::unique_ptr<Foley> m_foley;
    std::unique_ptr<FaceListModel> m_faceList;
    std::unique_ptr<BackdropPower> m_backdropPower;
    std::unique_ptr<BackdropReselection> m_backdropReselection;
    // The break scheduler outlives the display, whose faces read it.
    std::unique_ptr<DesktopBreakSensors> m_breakSensors;
    std::unique_ptr<BreakWindows> m_breakWindows;
    std::unique_ptr<EdgeFog> m_edgeFog;
    std::unique_ptr<PostureWatch> m_posture;
    std::unique_ptr<BreakController> m_breaks;
    // Before the display, whose faces read them; the fetcher outlives its model.
    std::unique_ptr<HttpWeatherFetcher> m_weatherFetcher;
    std::unique_ptr<WeatherModel> m_weather;
    // Read only while a system or batteries widget on the current face follows.
    std::unique_ptr<HostStats> m_hostStats;
    std::unique_ptr<SystemStatsModel> m_systemStats;
    std::unique_ptr<BatteriesModel> m_batteries;
    std::unique_ptr<CalendarModel> m_calendar;
    std::unique_ptr<AwaySummaryPanel> m_summary;
    // Before the display, whose timers face reads it.
    std::unique_ptr<TimerStore> m_timers;
    std::unique_ptr<NowPlayingSource> m_nowPlayingSource;
    std::unique_ptr<NowPlayingModel> m_nowPlaying;
    // Before the display, whose lyric looks look songs up through it.
    std::unique_ptr<HttpLyricsFetch> m_lyricsFetch;
    std::unique_ptr<DisplayController> m_display;
    std::unique_ptr<CommandChannel> m_channel;
    std::unique_ptr<HotKey> m_hotKey;
    std::unique_ptr<LoginItem> m_loginItem;
    std::unique_ptr<AutoStart> m_autoStart;
    std::unique_ptr<LidPose> m_lid;
    std::unique_ptr<LidTrigger> m_lidTrigger;
    std::unique_ptr<SystemSources> m_sources;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
    std::unique_ptr<QWidget> m_welcomeWindow;
    // Its panel reaches most of the above.
    std::unique_ptr<MenuBarItem> m_menuBar;
    bool m_launched = false;
    bool m_finishAfterFrame = false;
    QString m_packPath;
    bool m_toggleDisplay = false;
};
