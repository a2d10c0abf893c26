/*
 * Builds the application's long-lived objects, wires them together and owns them. start() claims
 * the bus name and then either runs launch() or passes the request to the instance that holds the
 * name. launch() creates the platform services, models, display, breaks and triggers in dependency
 * order, and leaves the tray and login item to finishLaunch() once the first frame is out. After
 * that, control arrives through callbacks: changes of the display reach showingChanged(), which
 * updates the job sources, breaks, away session and lid trigger. Settings, welcome, call detector
 * and sounds are made on first use.
 */
#include "App/AppController.h"

#include "Platform/Linux/HttpLyricsFetch.h"

#include "Core/Agents/CommandInstall.h"
#include "Core/Boards/BoardDocument.h"
#include "Core/Breaks/BreakController.h"
#include "Core/Breaks/BreakSettings.h"
#include "Core/Calendar/CalendarModel.h"
#include "Core/Clocks/ClockHours.h"
#include "Core/Clocks/ClockOptions.h"
#include "Core/Display/DeskScreen.h"
#include "Core/Display/LoginItem.h"
#include "Core/Faces/FaceListModel.h"
#include "Core/Jobs/CommandChannel.h"
#include "Core/Look/NightMode.h"
#include "Core/Look/Theme.h"
#include "Core/Posture/PostureWatch.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Sound/FoleyRule.h"
#include "Core/System/BatteriesModel.h"
#include "Core/System/ProcHostStats.h"
#include "Core/System/SystemStatsModel.h"
#include "Core/Time/ContinuousSleep.h"
#include "Core/Timers/TimerStore.h"
#include "Core/Weather/WeatherModel.h"
#include "Core/WorkPool.h"
#include "Faces/Backdrops/Backdrop.h"
#include "Faces/Backdrops/BackdropPower.h"
#include "Faces/Backdrops/BackdropReselection.h"
#include "Faces/Backdrops/BackdropView.h"
#include "Faces/Clocks/AnalogClockFace.h"
#include "Faces/Clocks/ClockTimeline.h"
#include "Faces/Clocks/WorldClocksFace.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Owl/MascotCorner.h"
#include "Platform/AppModule.h"
#include "Platform/DesktopBreakSensors.h"
#include "Platform/DeviceBatterySource.h"
#include "Platform/FaceCamera.h"
#include "Platform/Foley.h"
#include "Platform/HotKey.h"
#include "Platform/IdleTime.h"
#include "Platform/LidPose.h"
#include "Platform/LidTrigger.h"
#include "Platform/Linux/V4lCameraAccess.h"
#include "Platform/LoadedFaceDetector.h"
#include "Platform/LoadedMedia.h"
#include "Shared/Wire.h"
#include "Sources/DownloadsSource.h"
#include "Sources/SystemSources.h"
#include "UI/Breaks/BreakCurtain.h"
#include "UI/Breaks/BreakPill.h"
#include "UI/Breaks/BreakWindows.h"
#include "UI/Display/AutoStart.h"
#include "UI/Display/BurnIn.h"
#include "UI/Display/ConnectedScreens.h"
#include "UI/Display/DisplayController.h"
#include "UI/Display/DisplayRootView.h"
#include "UI/Display/DisplayRules.h"
#include "UI/Panels/AwaySummaryPanel.h"
#include "UI/Panels/EdgeFog.h"
#include "UI/Settings/Breaks/BreaksSettingsPage.h"
#include "UI/Settings/Breaks/LockSettingsSection.h"
#include "UI/Settings/Breaks/PostureSettingsSection.h"
#include "UI/Settings/GeneralPage.h"
#include "UI/Settings/SettingsWindow.h"
#include "UI/Tray/MenuBarItem.h"
#include "UI/Tray/MenuPanel.h"
#include "UI/Welcome/WelcomeView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QLoggingCategory>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimeZone>
#include <QTimer>
#include <QWidget>

#include <limits>

Q_LOGGING_CATEGORY(lcApp, "velmarch.app", QtInfoMsg)

using namespace std::chrono;

namespace {

// How long a second launch blocks on the running instance's answer before it gives up.
constexpr int HandOverTimeoutMs = 5000;

// A string_view need not end in a null character, so the length is passed along.
QString wireText(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace

// The platform factory is only stored here and called in launch(), so a process that hands its
// request over never builds the platform services. Under a test host the settings stay in memory
// and leave the user's file alone.
AppController::AppController(Platform platform, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_platformFactory(std::move(platform))
    , m_clock(clock ? *clock : m_systemClock)
    , m_defaults(QString(),
                 nullptr,
                 isTestHost(QProcessEnvironment::systemEnvironment())
                     ? Defaults::Storage::MemoryOnly
                     : Defaults::Storage::File)
    , m_away(m_jobs, m_defaults, m_clock)
{
    connect(&m_away, &AwaySession::lockDue, this, &AppController::lockDue);
}

// m_launched limits the wait to controllers that ran launch(); the hand-over path in start() has
// already waited for the fonts itself.
AppController::~AppController()
{
    // The registering thread never outlives the application.
    if (m_launched)
        Fonts::registerAll();
}

// Null until openSettings() has run for the first time.
QWidget *AppController::settingsWindow() const
{
    return m_settingsWindow.get();
}

// Only a name that is already taken leads to a hand-over. With no bus, or with a claim that fails,
// the application still launches and merely logs what will not work.
AppController::Launch AppController::start(const QString &packPath, bool toggleDisplay)
{
    // Both requests are kept for the end of launch(), when the settings window and the display can
    // be used.
    m_packPath = packPath;
    m_toggleDisplay = toggleDisplay;
    // About a tenth of the launch: read on a thread of its own meanwhile.
    Fonts::startRegistering();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCWarning(lcApp).noquote()
            << "No session bus: agents and the velmarch tool cannot report jobs, "
               "and a second launch will not find this one.";
        launch();
        return Launch::Running;
    }

    const QString name = wireText(Wire::busName);
    // Owning this name is what makes the application single-instance. Not queueing gives an
    // immediate answer instead of a place in line, and refusing replacement keeps a later launch
    // from taking the name away.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> claim
        = bus.interface()->registerService(name,
                                           QDBusConnectionInterface::DontQueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    if (!claim.isValid()) {
        qCWarning(lcApp).noquote()
            << "Could not own the bus name" << name << ":" << claim.error().message();
        launch();
        return Launch::Running;
    }
    if (claim.value() == QDBusConnectionInterface::ServiceRegistered) {
        launch();
        return Launch::Running;
    }

    // The toggle wins over a pack: with both given, only toggleDisplay is sent and the path is
    // dropped. With neither, the running instance opens its settings.
    const QString method = toggleDisplay        ? QStringLiteral("toggleDisplay")
                           : packPath.isEmpty() ? QStringLiteral("openSettings")
                                                : QStringLiteral("importPack");
    QDBusMessage call = QDBusMessage::createMethodCall(name,
                                                       wireText(Wire::objectPath),
                                                       wireText(Wire::interface),
                                                       method);
    if (method == QLatin1String("importPack"))
        call << packPath;
    const QDBusMessage answer = bus.call(call, QDBus::Block, HandOverTimeoutMs);
    if (answer.type() == QDBusMessage::ErrorMessage)
        qCWarning(lcApp).noquote()
            << "Velmarch is already running but did not answer:" << answer.errorMessage();
    // The registering thread ends before the application does.
    Fonts::registerAll();
    // Returned even when the call failed or timed out: the name is still owned elsewhere, so this
    // process must not launch beside its owner.
    return Launch::HandedOver;
}

// The order of the steps matters, since most objects receive references or raw pointers to ones
// built earlier. Anything that can open the display has to come after m_breaks and m_lidTrigger,
// which showingChanged() uses without a null check.
void AppController::launch()
{
    // A second call returns here and leaves the objects already built in place.
    if (std::exchange(m_launched, true))
        return;
    // Started here when launched without the single-instance check.
    Fonts::startRegistering();
    // A clock's first frame asks ICU for the hour cycle and the long date,
    // whose locale data take longer to load than the frame takes to draw.
    WorkPool::shared().start([locale = QLocale(), date = m_clock.now().date()] {
        // The results are thrown away; the calls are made for the locale data they load. Locale
        // and date were captured by value because this runs on a pool thread.
        hourPattern(locale);
        ClockTimeline::longDate(date, locale);
    });
    m_platform = m_platformFactory();

    // Runs before the face list and the views are built on the same settings, so they meet the
    // migrated form.
    BoardDocument::migrateIfNeeded(m_defaults);
    m_faceList = std::make_unique<FaceListModel>(m_defaults);
    m_backdropPower = std::make_unique<BackdropPower>(*m_platform.battery, *m_platform.power);
    m_backdropReselection = std::make_unique<BackdropReselection>();
    // Optional: without a maker, the now-playing model and the lyrics fetcher stay null, and the
    // display root and settings are handed null pointers.
    if (m_platform.makeNowPlaying) {
        m_nowPlayingSource = m_platform.makeNowPlaying(m_clock);
        m_nowPlaying = std::make_unique<NowPlayingModel>(*m_nowPlayingSource);
        m_lyricsFetch = std::make_unique<HttpLyricsFetch>(
            HttpWeatherFetcher::standardUserAgent().toUtf8());
        if (!m_platform.lyricsBase.isEmpty())
            m_lyricsFetch->setBase(QUrl(m_platform.lyricsBase));
    }
    m_calendar.reset(CalendarModel::standard(m_clock, nullptr, m_platform.makeCalendars));
    // A base address from the platform replaces the standard one; an empty string keeps the
    // standard.
    m_weatherFetcher = std::make_unique<HttpWeatherFetcher>(m_platform.weatherBase.isEmpty()
                                                                ? HttpWeatherFetcher::standardBase()
                                                                : m_platform.weatherBase,
                                                            HttpWeatherFetcher::standardUserAgent());
    m_weather = std::make_unique<WeatherModel>(WeatherModel::standardFile(),
                                               *m_weatherFetcher,
                                               m_clock);

    m_hostStats = std::make_unique<ProcHostStats>();
    m_systemStats = std::make_unique<SystemStatsModel>(*m_hostStats, m_platform.battery.get());
    m_batteries = std::make_unique<BatteriesModel>(
        [battery = m_platform.battery.get()](std::function<void(BatteriesModel::Devices)> done) {
            // The bus calls block for up to their timeout: off the main thread.
            WorkPool::shared().start([battery, done = std::move(done)]() mutable {
                BatteriesModel::Devices devices
                    = DeviceBatterySource::read(*battery, QDBusConnection::systemBus());
                // Queued to the application object, so done runs on the main thread and the model
                // is not touched from the pool.
                QMetaObject::invokeMethod(
                    qApp,
                    [done = std::move(done), devices = std::move(devices)] { done(devices); },
                    Qt::QueuedConnection);
            });
        });

    DisplayController::Services displayServices{*m_platform.awake,
                                                *m_platform.lock,
                                                *m_platform.battery,
                                                m_platform.idle.get(),
                                                *m_platform.windowing};
    // Called when the display needs its content, not here. It therefore reads m_breaks and
    // m_timers at that moment, which matters because both are created further down in launch().
    auto content = [this](DisplayController &display, QWidget *window) -> QWidget * {
        // The bundled fonts are in before any text is laid out with them.
        Fonts::registerAll();
        auto *root = new DisplayRootView(display.store(),
                                         *m_faceList,
                                         m_jobs,
                                         m_defaults,
                                         foley(),
                                         m_clock,
                                         m_platform.lock.get(),
                                         steadyMotionClock(),
                                         window);
        root->setPermanent(display.isPermanent());
        root->setLyricsFetch(m_lyricsFetch.get());
        root->setNowPlaying(m_nowPlaying.get());
        root->setFaceModels(m_calendar.get(), m_weather.get());
        root->setSystemModels(m_systemStats.get(), m_batteries.get());
        root->setBreaks(m_breaks.get());
        root->setTimers(m_timers.get());
        root->setBackdrop(
            std::make_unique<BackdropView>(m_defaults, *m_backdropPower, *m_backdropReselection));
        // No widget boards exist yet, so none holds the owl.
        root->setReduceMotion(reducesMotion(m_platform.motion.get()));
        // The call above covers the state at opening, and this connection carries later changes.
        // With root as receiver, Qt drops it when the view is destroyed.
        if (m_platform.motion)
            connect(m_platform.motion.get(),
                    &MotionPreference::reducedChanged,
                    root,
                    &DisplayRootView::setReduceMotion);
        // The owl needs to know whether a break is resting. The pointer is copied when the content
        // is built, after startBreaks(), and a null one counts as not resting.
        root->setCorner(std::make_unique<MascotCorner>(
            m_jobs,
            m_defaults,
            [](Face, const auto &) { return false; },
            [breaks = m_breaks.get()] {
                return breaks && breaks->phase().is(BreakPhase::State::Resting);
            }));
        connect(&display, &DisplayController::controlsVisibleChanged, root, [root, &display] {
            root->setControlsVisible(display.controlsVisible());
        });
        // Leaving from the view passes Lock::Ask, like the hot key; only lockDue() passes
        // Lock::Yes.
        connect(root, &DisplayRootView::dismissRequested, &display, [&display] {
            display.dismiss(DisplayController::Lock::Ask);
        });
        return root;
    };
    m_summary = std::make_unique<AwaySummaryPanel>(
        AwaySummaryPanel::Services{m_platform.panels.get(),
                                   m_platform.appWindows.get(),
                                   m_platform.idle.get(),
                                   m_platform.lock.get()});
    m_timers = std::make_unique<TimerStore>(m_defaults, m_clock, &ContinuousSleep::bootTime);
    m_display = std::make_unique<DisplayController>(m_jobs,
                                                    m_defaults,
                                                    displayServices,
                                                    content,
                                                    m_clock);
    // The QPointer turns a call that arrives after the controller is gone into nothing.
    m_display->onShowingChanged = [self = QPointer<AppController>(this)](bool shown) {
        if (self)
            self->showingChanged(shown);
    };
    // Two things wait for this moment: the sources, which updateSources() holds back until a frame
    // is shown, and finishLaunch() if it was put off. The exchange clears the flag, so later
    // displays do not run finishLaunch() again.
    m_display->onFirstFrame = [self = QPointer<AppController>(this)] {
        if (!self)
            return;
        self->updateSources();
        if (std::exchange(self->m_finishAfterFrame, false))
            self->finishLaunch();
    };
    // The setting is read each time a display ends, so a change made while it is up already
    // counts.
    m_display->locksWhenEnding = [&defaults = m_defaults](double secondsShown) {
        return DisplayRules::locksOnReturn(defaults.integer(SettingKey::lockOnReturnMinutes),
                                           secondsShown);
    };
    // A countdown's end becomes a finished job; then re-arm a timer that
    // ran when the application last quit.
    m_timers->setOnFinish([this](const Job &job) { m_jobs.update(job); });
    // Without a notification service the finished timer still becomes a job through the handler
    // above, just with no message.
    m_timers->setPost(
        [notifications = m_platform.notifications.get()](const QString &, const QString &title) {
            if (notifications)
                notifications->post(title);
        });
    // Comes after both handlers are set, so a timer that is re-armed here already has somewhere to
    // report its end.
    m_timers->schedule();

    QDBusConnection bus = QDBusConnection::sessionBus();
    m_channel = std::make_unique<CommandChannel>(m_jobs, bus);
    // The receiving end of the hand-over in start(): the three requests a second launch can send
    // arrive as these signals. They are connected before the channel starts, so none can come in
    // unheard.
    connect(m_channel.get(),
            &CommandChannel::openSettingsRequested,
            this,
            &AppController::openSettings);
    connect(m_channel.get(), &CommandChannel::importPackRequested, this, &AppController::importPack);
    connect(m_channel.get(),
            &CommandChannel::toggleDisplayRequested,
            this,
            &AppController::hotKeyPressed);
    if (bus.isConnected() && !m_channel->start())
        qCWarning(lcApp).noquote()
            << "Could not listen for job messages:" << bus.lastError().message();

    // The hot key exists before the search for a desktop shortcut begins, because the answer is
    // handed to it whenever it comes.
    m_hotKey = std::make_unique<HotKey>(m_defaults, [this] { hotKeyPressed(); });
    if (m_platform.findDesktopShortcut)
        m_platform.findDesktopShortcut(this, [this](std::unique_ptr<DesktopShortcut> shortcut) {
            m_hotKey->useDesktopShortcut(std::move(shortcut));
        });
    m_loginItem = std::make_unique<LoginItem>(LoginItem::standardAutostartFolder(),
                                              QCoreApplication::applicationFilePath());
    AutoStart::Services autoServices{m_platform.idle.get(),
                                     *m_platform.awake,
                                     *m_platform.lock,
                                     *m_platform.battery,
                                     m_platform.screenPower.get()};
    // Has to come before AutoStart, whose callback copies the m_breaks pointer now and later uses
    // it without a check.
    startBreaks();
    m_autoStart = std::make_unique<AutoStart>(
        *m_display,
        m_defaults,
        autoServices,
        [breaks = m_breaks.get()](const QDateTime &now) { return breaks->secondsSinceBreak(now); },
        m_clock,
        m_platform.idleMinute);
    // The trigger follows the lid settings itself and runs the sensor only
    // while no display shows.
    m_lid = std::make_unique<LidPose>();
    // A lid movement goes through the same check as other automatic starts, so m_autoStart must
    // exist before the trigger does.
    m_lidTrigger = std::make_unique<LidTrigger>(m_defaults, *m_lid, [this] {
        if (m_autoStart->mayStartNow())
            m_display->show(DisplayController::Start::ByUser);
    });
    // startBreaks() only built the controller; it begins here, once the auto start and the lid
    // trigger exist.
    m_breaks->start();

    // May open the permanent display straight away, which calls back into showingChanged(), so
    // everything that method uses must be in place by now.
    m_display->syncPermanent(DisplayController::permanentScreen(m_defaults));

    // Whatever comes first, the registering thread is waited for once the
    // event loop runs; the display waits for it when it opens.
    QTimer::singleShot(0, this, [] { Fonts::registerAll(); });
    // Queued after the first idle check: a display that opens there draws
    // its first frame before the rest of the launch.
    QTimer::singleShot(0, this, [this] {
        // A window without a frame means a display is just opening, so the rest waits for
        // onFirstFrame. With no window, or with a frame already shown, nothing would be gained by
        // waiting.
        if (m_display->window() && !m_display->frameShown())
            m_finishAfterFrame = true;
        else
            finishLaunch();
    });

    if (welcomeShowsAtLaunch(m_defaults, QProcessEnvironment::systemEnvironment())) {
        // Stored before the window opens, so the welcome appears by itself only once, however that
        // window is closed.
        m_defaults.setBool(SettingKey::welcomeSeen, true);
        showWelcome();
    }
    // The path is moved out and cleared, so the request is used once. It waits until here because
    // the settings window is filled from the objects built above.
    if (!m_packPath.isEmpty())
        importPack(std::exchange(m_packPath, QString()));
    if (std::exchange(m_toggleDisplay, false))
        hotKeyPressed();
}

// The part of the launch that no first frame needs. It runs either from the queued call in
// launch() or after the first frame, depending on whether a display was opening.
void AppController::finishLaunch()
{
    m_loginItem->followExecutable();
    // Without a tray there is no item: a second launch opens the settings instead.
    if (MenuBarItem::isTrayAvailable())
        m_menuBar = std::make_unique<MenuBarItem>(
            m_defaults, [this] { return makeMenuPanel(); }, &std::chrono::steady_clock::now);
    else
        qCInfo(lcApp).noquote() << "no system tray: start Velmarch again to open its settings";
}

void AppController::importPack(const QString &path)
{
    // Creates the window if there is none yet, which makes the pointer below valid.
    openSettings();
    m_settingsWindow->importPack(path);
}

// Gives 0 for an unset variable, for text that is no number and for values below 1, and
// startBreaks() takes 0 as no override. So 20 gives 20, while -5 or abc gives 0.
int AppController::testBreakSeconds(const QProcessEnvironment &env)
{
    bool ok = false;
    const int seconds = env.value(QStringLiteral("VELMARCH_BREAK_SECONDS_FOR_TESTS")).toInt(&ok);
    return ok && seconds > 0 ? seconds : 0;
}

// Builds the sensors, the windows and the controller, then adds posture, sleep and quit handling.
// The controller borrows raw pointers to the first two, so they are made first and stay owned
// here. Nothing runs until launch() calls start().
void AppController::startBreaks()
{
    m_breakSensors = std::make_unique<DesktopBreakSensors>(
        DesktopBreakSensors::Sources{m_platform.idle.get(),
                                     m_platform.lock.get(),
                                     calls(),
                                     m_platform.input.get(),
                                     m_platform.frontWindow.get(),
                                     m_platform.idleHolds,
                                     QCoreApplication::applicationPid(),
                                     m_platform.wayland,
                                     m_platform.idleSeesWayland});
    m_breakWindows = std::make_unique<BreakWindows>(m_clock);
    m_breakWindows->pill().preparePanel = m_platform.preparePanel;
    // Asked each time the curtain wants to know, so a change of the preference needs no signal
    // here.
    m_breakWindows->curtain().reduceMotion = [motion = m_platform.motion.get()] {
        return reducesMotion(motion);
    };
    // Stays empty in a normal run; only the test variable fills it.
    BreakController::PlanSource plan;
    if (const int seconds = testBreakSeconds(QProcessEnvironment::systemEnvironment())) {
        plan = [this, seconds] {
            BreakPlan p = BreakPlan::read(m_defaults);
            // With the variable at 20, a break comes every 20 seconds and lasts 20, with stretch
            // breaks off. The rest of the plan is still read from the settings on each call.
            p.every = p.length = seconds;
            p.stretchOn = false;
            return p;
        };
    }
    m_breaks = std::make_unique<BreakController>(BreakController::Services{m_defaults,
                                                                           m_clock,
                                                                           m_breakSensors.get(),
                                                                           m_breakWindows.get(),
                                                                           {},
                                                                           plan});
    m_breaks->setJobs(m_jobs);
    // Names a screen only while the display is permanent. The null check is needed because the
    // controller may ask when there is no display object.
    m_breaks->deskScreen = [this]() -> QScreen * {
        return m_display && m_display->isPermanent()
                   ? DisplayController::permanentScreen(m_defaults)
                   : nullptr;
    };
    // Resting is one of the two reasons for the job sources to run, so its start and end both
    // re-evaluate them.
    m_breaks->onRestingChanged = [self = QPointer<AppController>(this)](bool) {
        if (self)
            self->updateSources();
    };
    // The sounds are looked up when the break ends, not now, so the audio output is not opened for
    // this callback in advance. Night is worked out at that moment too, from the mode, place and
    // hours then set.
    m_breaks->playEndSound = [this] {
        if (Foley *sounds = foley())
            sounds->play(FoleySound::eyeBreak,
                         isNight(nightMode(m_defaults),
                                 m_clock.now(),
                                 weatherPlace(m_defaults),
                                 nightHours(m_defaults),
                                 QTimeZone::systemTimeZone()));
    };
    startPosture();
    // Optional: on a platform without sleep events the controller is simply never told of them.
    if (m_platform.sleep) {
        connect(m_platform.sleep.get(),
                &SleepEvents::willSleep,
                m_breaks.get(),
                &BreakController::willSleep);
        connect(m_platform.sleep.get(),
                &SleepEvents::didWake,
                m_breaks.get(),
                &BreakController::woke);
    }
    // Saves the statistics while the event loop is ending, before the destructors run.
    connect(qApp, &QCoreApplication::aboutToQuit, m_breaks.get(), &BreakController::saveStats);
}

// Called from startBreaks() once m_breaks exists, since the finished watch is handed to it at the
// end.
void AppController::startPosture()
{
    m_edgeFog = std::make_unique<EdgeFog>(m_platform.panels.get());
    // One detector for every camera: its module and model load once, on
    // first use.
    auto detector = std::make_shared<LoadedFaceDetector>(
        AppModule::installedPath(QCoreApplication::applicationDirPath(),
                                 LoadedFaceDetector::FileName));
    // The camera factory holds a share of the detector, which keeps it alive after this method
    // returns. Each camera gets a feed of its own but the same detector.
    m_posture = std::make_unique<PostureWatch>(PostureWatch::Services{
        m_defaults,
        [] { return V4lCameraAccess::status(); },
        [detector]() -> std::unique_ptr<PostureCamera> {
            return std::make_unique<FaceCamera>([] { return std::make_unique<LoadedCameraFeed>(); },
                                                detector);
        },
        m_edgeFog.get(),
        [this] {
            if (Foley *sounds = foley())
                sounds->play(FoleySound::clear,
                             isNight(nightMode(m_defaults),
                                     m_clock.now(),
                                     weatherPlace(m_defaults),
                                     nightHours(m_defaults),
                                     QTimeZone::systemTimeZone()));
        },
    });
    m_breaks->setPosture(m_posture.get());
}

// The presence of either variable is enough, whatever its value: one set to an empty string counts
// as well. It keeps the settings in memory and the welcome from opening by itself.
bool AppController::isTestHost(const QProcessEnvironment &env)
{
    return env.contains(QStringLiteral("XCTestConfigurationFilePath"))
           || env.contains(QStringLiteral("VELMARCH_TEST_HOST"));
}

bool AppController::welcomeShowsAtLaunch(const Defaults &defaults, const QProcessEnvironment &env)
{
    return !defaults.boolValue(SettingKey::welcomeSeen) && !isTestHost(env);
}

void AppController::showingChanged(bool shown)
{
    updateSources();
    // A permanent display never counts as up for the breaks, even while it shows, because the user
    // goes on working beside it.
    const bool up = shown && !m_display->isPermanent();
    // The idle time is handed over in seconds with its fraction: 90500 ms becomes 90.5.
    m_breaks->deskDisplayChanged(up, m_clock.now(), double(idle().count()) / 1000.0);
    awayChanged(shown);
    m_lidTrigger->setDisplayShowing(m_display->window() != nullptr);
}

// The one place that starts and stops the job sources. It may run several times in the same state,
// for instance from showingChanged() and then from the first frame, so starting and stopping must
// bear repetition.
void AppController::updateSources()
{
    // The curtain shows the jobs too.
    const bool resting = m_breaks && m_breaks->phase().is(BreakPhase::State::Resting);
    // Its first reads wait for the display's first frame, which shows none of them.
    const bool wanted = (m_display && m_display->frameShown()) || resting;
    // Created at the first need, so a session that shows neither a display nor a break sets up no
    // readers.
    if (!m_sources) {
        if (!wanted)
            return;
        const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        m_sources
            = std::make_unique<SystemSources>(m_jobs,
                                              m_defaults,
                                              SystemSources::Readers::system(*m_platform.battery,
                                                                             downloads),
                                              m_clock);
    }
    if (wanted)
        m_sources->start();
    else
        m_sources->stop();
}

// Permanent displays report through calls of their own and end without a summary. For the others,
// showing begins an away session and hiding ends it.
void AppController::awayChanged(bool shown)
{
    if (m_display->isPermanent()) {
        if (shown)
            m_away.permanentShown();
        else
            m_away.permanentEnded();
        return;
    }
    if (shown) {
        // A summary left from the last absence is closed before a new session starts. The idle
        // time goes along because the user may have left before the display opened.
        m_summary->close();
        m_away.begin(idle());
        return;
    }
    // Ending the session yields what the panel shows, so end() is called here even if the user
    // never looks at the summary.
    m_summary->show(m_away.end(), DisplayController::targetScreen(m_defaults), m_clock.now());
}

void AppController::lockDue()
{
    // The signal is connected in the constructor, before launch() has made a display, hence the
    // first check. Without an open window there is nothing to dismiss.
    if (m_display && m_display->window())
        m_display->dismiss(DisplayController::Lock::Yes);
}

void AppController::hotKeyPressed()
{
    if (m_display->window()) {
        // Only a permanent display is marked as hidden by the user; for any other the mark is set
        // to false. It is set before the dismissal, so it already holds while the display closes.
        m_display->setHiddenByUser(m_display->isPermanent());
        m_display->dismiss(DisplayController::Lock::Ask);
    } else {
        m_display->show(DisplayController::Start::ByUser);
    }
}

// Converts seconds to whole milliseconds and cuts off the rest: 1.2345 s becomes 1234 ms.
milliseconds AppController::idle() const
{
    return milliseconds(qint64(idleSeconds(m_platform.idle.get()) * 1000.0));
}

// The window is built on the first call and kept; later calls only bring it back. It always
// returns to the General page, even if another page was open.
void AppController::openSettings()
{
    Fonts::registerAll();
    qCDebug(lcApp).noquote() << "open settings";
    if (!m_settingsWindow) {
        // The context carries borrowed pointers to objects this controller owns, so those objects
        // must not be replaced while the window exists.
        SettingsContext context;
        context.defaults = &m_defaults;
        context.jobs = &m_jobs;
        context.hotKey = m_hotKey.get();
        context.loginItem = m_loginItem.get();
        context.faces = m_faceList.get();
        context.reselection = m_backdropReselection.get();
        context.backdropPower = m_backdropPower.get();
        context.motion = m_platform.motion.get();
        context.sections = SettingsSections::standard();
        context.nowPlaying = m_nowPlaying.get();
        context.calendar = m_calendar.get();
        context.weather = m_weather.get();
        context.timers = m_timers.get();
        context.breaks = m_breaks.get();
        context.system = m_systemStats.get();
        context.batteries = m_batteries.get();
        context.sections
            .fill(SettingsSlot::Breaks,
                  [breaks = m_breaks.get()](Defaults &defaults, QWidget *parent) {
                      auto *page = new BreaksSettingsPage(defaults, parent);
                      page->setController(breaks);
                      page->addPostureSection(
                          new PostureSettingsSection(defaults,
                                                     breaks ? breaks->posture() : nullptr,
                                                     [] { return V4lCameraAccess::status(); }));
                      return page;
                  });
        // Whether locking is possible is settled when the window is built and passed on as a plain
        // bool.
        context.sections.fill(SettingsSlot::Locking,
                              [lockNow = m_platform.lock != nullptr](Defaults &defaults,
                                                                     QWidget *parent) {
                                  return new LockSettingsSection(defaults, lockNow, parent);
                              });
        context.showNow = [self = QPointer<AppController>(this)] {
            if (self && self->m_display)
                self->m_display->show(DisplayController::Start::ByUser);
        };
        context.showWelcome = [self = QPointer<AppController>(this)] {
            if (self)
                self->showWelcome();
        };
        context.previewSound = [self = QPointer<AppController>(this)](FoleySound sound) {
            if (Foley *foley = self ? self->foley() : nullptr)
                foley->preview(sound);
        };
        context.clock = &m_clock;
        // Without a controller or an auto start to ask, the answer is yes, the same as in
        // makeMenuPanel().
        context.onCharger = [self = QPointer<AppController>(this)] {
            return !self || !self->m_autoStart || self->m_autoStart->onCharger();
        };
        context.screens = [] { return ConnectedScreens::now().deskScreens(); };
        // Returns null where no lid sensor is found, so a caller has to test the result.
        context.makeLid = []() -> std::unique_ptr<LidPose> {
            return LidPose::probed() ? std::make_unique<LidPose>() : nullptr;
        };
        context.toolPath = CommandInstall::binary().value_or(QString());
        context.home = QDir::homePath();
        context.readmePath = GeneralPage::installedReadme(QCoreApplication::applicationDirPath());
        m_settingsWindow = std::make_unique<SettingsWindow>(std::move(context));
    }
    m_settingsWindow->showPage(SettingsPage::General);
    qCDebug(lcApp).noquote() << "settings opened";
}

// Builds a new panel on every call. Its actions look up the controller and its parts when they are
// used, so each one does nothing, or gives an empty or false answer, if they are gone.
QWidget *AppController::makeMenuPanel()
{
    const auto self = QPointer<AppController>(this);
    MenuPanel::Services services{m_defaults, m_jobs, m_loginItem.get(), m_hotKey.get(), {}, m_clock};
    services.onCharger = [self] {
        return !self || !self->m_autoStart || self->m_autoStart->onCharger();
    };
    MenuPanel::Actions actions;
    actions.showNow = [self] {
        if (self && self->m_display)
            self->m_display->show(DisplayController::Start::ByUser);
    };
    actions.showSettings = [self] {
        if (self)
            self->openSettings();
    };
    actions.showWelcome = [self] {
        if (self)
            self->showWelcome();
    };
    actions.quit = [] { QCoreApplication::quit(); };
    actions.restNow = [self] {
        if (self && self->m_breaks)
            self->m_breaks->restNow();
    };
    actions.breakStatus = [self] {
        return self && self->m_breaks ? self->m_breaks->statusText() : QString();
    };
    actions.isResting = [self] {
        return self && self->m_breaks && self->m_breaks->phase().is(BreakPhase::State::Resting);
    };
    return new MenuPanel(std::move(services), std::move(actions));
}

void AppController::showWelcome()
{
    Fonts::registerAll();
    // A welcome that is still visible is only brought forward, which keeps the user's place in it;
    // one that was closed is replaced by a new window.
    if (m_welcomeWindow && m_welcomeWindow->isVisible()) {
        showAsApp(m_welcomeWindow.get());
        return;
    }
    auto *window = new WelcomeWindow;
    const auto self = QPointer<AppController>(this);
    // The view's actions keep a QPointer to the window that holds them, so a late call after its
    // destruction does nothing.
    const auto closeWindow = [window = QPointer<WelcomeWindow>(window)] {
        if (window)
            window->close();
    };
    WelcomeView::Actions actions;
    actions.close = closeWindow;
    actions.showNow = [self, closeWindow] {
        // The welcome is closed before the display opens, so it is not left open behind it.
        closeWindow();
        if (self && self->m_display)
            self->m_display->show(DisplayController::Start::ByUser);
    };
    actions.openSettings = [self] {
        if (self)
            self->openSettings();
    };
    WelcomeView::Services services;
    services.faces = m_faceList.get();
    services.loginItem = m_loginItem.get();
    services.clock = &m_clock;
    services.motion = m_platform.motion.get();
    // Starts a real rest on the controller but marks it as a preview, so it can be told from a
    // scheduled break.
    services.tryBreak = [self] {
        if (self && self->m_breaks)
            self->m_breaks->rest(BreakKind::Eye, BreakOrigin::Preview, self->m_clock.now());
    };
    services.previewSound = [self](FoleySound sound) {
        if (Foley *sounds = self ? self->foley() : nullptr)
            sounds->preview(sound);
    };
    services.askDownloads = [self] {
        return self && DownloadsSource::requestAccess(self->m_defaults, DownloadsSource::folder());
    };
    services.makeLid = [] { return std::make_unique<LidPose>(); };
    services.animates = WelcomeView::animates(QProcessEnvironment::systemEnvironment());
    window->setContent(
        new WelcomeView(m_defaults, std::move(actions), LidPose::probed(), std::move(services)));
    // Nobody is away while reading the welcome.
    if (AutoStart *autoStart = m_autoStart.get()) {
        // Set while the window is open and taken back when it closes. With the auto start as
        // receiver, the connection ends if that object goes first.
        autoStart->setWelcomeOpen(true);
        connect(window, &WelcomeWindow::closed, autoStart, [autoStart] {
            autoStart->setWelcomeOpen(false);
        });
    }
    // Takes ownership of the window, which was a bare pointer until here, and destroys the earlier
    // one that was closed.
    m_welcomeWindow.reset(window);
    showAsApp(m_welcomeWindow.get());
}

// Created on the first request and then shared by the break sensors and the sounds. Null if the
// platform offers no maker, so callers have to check.
CallDetector *AppController::calls()
{
    if (!m_calls && m_platform.makeCalls)
        m_calls = m_platform.makeCalls();
    return m_calls.get();
}

void AppController::endSound()
{
    // Uses the member instead of foley(), which could open the audio output merely to end it.
    if (m_foley)
        m_foley->end();
}

Foley *AppController::foley()
{
    // Sounds need both an audio maker and a call detector. Calling calls() in the condition also
    // fills m_calls, which makes the dereference below valid. If either is lacking the result
    // stays null, and callers must test it.
    if (!m_foley && m_platform.makeAudio && calls())
        m_foley = std::make_unique<Foley>(m_defaults, m_platform.makeAudio(), *m_calls);
    return m_foley.get();
}

// Showing does nothing for a window that is already visible, so raising and activating bring it to
// the front.
void AppController::showAsApp(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}
