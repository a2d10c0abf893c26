#include "App/AppController.h"

#include "Core/Breaks/BreakController.h"
#include "Core/Breaks/BreakSettings.h"
#include "Core/Clocks/ClockOptions.h"
#include "Core/Display/DeskScreen.h"
#include "Core/Faces/FaceListModel.h"
#include "Core/Jobs/CommandChannel.h"
#include "Core/LogText.h"
#include "Core/Look/NightMode.h"
#include "Core/Look/Theme.h"
#include "Core/Settings/SettingsTable.h"
#include "Core/Sound/FoleyRule.h"
#include "Core/Time/ContinuousSleep.h"
#include "Faces/Backdrops/Backdrop.h"
#include "Faces/Backdrops/BackdropPower.h"
#include "Faces/Backdrops/BackdropReselection.h"
#include "Faces/Backdrops/BackdropView.h"
#include "Faces/Clocks/AnalogClockFace.h"
#include "Faces/Clocks/WorldClocksFace.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Owl/MascotCorner.h"
#include "Platform/DesktopBreakSensors.h"
#include "Platform/Foley.h"
#include "Platform/HotKey.h"
#include "Platform/LidPose.h"
#include "Platform/LidTrigger.h"
#include "Shared/Wire.h"
#include "Sources/SystemSources.h"
#include "UI/Breaks/BreakPill.h"
#include "UI/Breaks/BreakWindows.h"
#include "UI/Display/AutoStart.h"
#include "UI/Display/BurnIn.h"
#include "UI/Display/DisplayController.h"
#include "UI/Display/DisplayRootView.h"
#include "UI/Display/DisplayRules.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLoggingCategory>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimeZone>
#include <QWidget>

#include <limits>

Q_LOGGING_CATEGORY(lcApp, "velmarch.app", QtInfoMsg)

using namespace std::chrono;

namespace {

constexpr int HandOverTimeoutMs = 5000;
const QString s_welcomeSeen = QStringLiteral("welcomeSeen");
const QString s_lockAfterMinutes = QStringLiteral("lockAfterMinutes");
const QString s_lockOnReturnMinutes = QStringLiteral("lockOnReturnMinutes");

QString wireText(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// Settings and welcome have their own windows later; until then an empty
// window of the right size stands in.
QWidget *standInWindow(const QString &title, QSize size, QSize minimum)
{
    auto *window = new QWidget(nullptr, Qt::Window);
    window->setWindowTitle(title);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(size);
    if (!minimum.isEmpty())
        window->setMinimumSize(minimum);
    return window;
}

// The controller's own notion of now, for parts that take a clock.
class NowClock final : public Clock
{
public:
    explicit NowClock(std::function<QDateTime()> now)
        : m_now(std::move(now))
    {}
    QDateTime now() const override { return m_now(); }

private:
    std::function<QDateTime()> m_now;
};

} // namespace

AppController::AppController(Platform platform, Now now, QObject *parent)
    : QObject(parent)
    , m_platformFactory(std::move(platform))
    , m_now(now ? std::move(now) : Now([] { return QDateTime::currentDateTime(); }))
{}

AppController::~AppController()
{
    // Windows without a parent go with the controller; the parts that hold
    // the store or the platform go before them.
    delete m_settingsWindow;
    delete m_welcomeWindow;
    delete m_lidTrigger;
    delete m_hotKey;
    delete m_autoStart;
    delete m_breaks;
    delete m_breakWindows;
    delete m_sources;
    delete m_channel;
    delete m_display;
    m_display = nullptr;
}

AppController::Launch AppController::start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCWarning(lcApp).noquote()
            << "No session bus: agents and the velmarch tool cannot report jobs, "
               "and a second launch will not find this one.";
        launch();
        return Launch::Running;
    }

    const QString name = wireText(Wire::busName);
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

    const QDBusMessage call = QDBusMessage::createMethodCall(name,
                                                             wireText(Wire::objectPath),
                                                             wireText(Wire::interface),
                                                             QStringLiteral("openSettings"));
    const QDBusMessage answer = bus.call(call, QDBus::Block, HandOverTimeoutMs);
    if (answer.type() == QDBusMessage::ErrorMessage)
        qCWarning(lcApp).noquote()
            << "Velmarch is already running but did not answer:" << answer.errorMessage();
    return Launch::HandedOver;
}

void AppController::launch()
{
    if (std::exchange(m_launched, true))
        return;
    m_platform = m_platformFactory();

    // FIXME: migrate the widget boards from their older keys once boards exist.
    registerAll(m_defaults);
    Fonts::registerAll();
    m_faceList = std::make_unique<FaceListModel>(m_defaults);
    m_backdropPower = std::make_unique<BackdropPower>(*m_platform.battery, *m_platform.power);
    m_backdropReselection = std::make_unique<BackdropReselection>();

    DisplayController::Services displayServices{*m_platform.awake,
                                                *m_platform.lock,
                                                *m_platform.battery,
                                                m_platform.idle.get(),
                                                *m_platform.windowing};
    auto content = [this](DisplayController &display, QWidget *window) -> QWidget * {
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
        root->setBreaks(m_breaks);
        root->setBackdrop(
            std::make_unique<BackdropView>(m_defaults, *m_backdropPower, *m_backdropReselection));
        // No widget boards exist yet, so none holds the owl.
        root->setCorner(std::make_unique<MascotCorner>(
            m_jobs,
            m_defaults,
            [](Face, const auto &) { return false; },
            [breaks = QPointer<BreakController>(m_breaks)] {
                return breaks && breaks->phase().is(BreakPhase::State::Resting);
            }));
        connect(&display, &DisplayController::controlsVisibleChanged, root, [root, &display] {
            root->setControlsVisible(display.controlsVisible());
        });
        connect(root, &DisplayRootView::dismissRequested, &display, [&display] {
            display.dismiss(std::nullopt);
        });
        return root;
    };
    m_display = new DisplayController(m_jobs, m_defaults, displayServices, content, m_now);
    m_display->onShowingChanged = [self = QPointer<AppController>(this)](bool shown) {
        if (self)
            self->showingChanged(shown);
    };
    m_display->locksWhenEnding = [&defaults = m_defaults](double secondsShown) {
        const std::optional<qint64> stored = defaults.contains(s_lockOnReturnMinutes)
                                                 ? std::optional<qint64>(
                                                     defaults.integer(s_lockOnReturnMinutes))
                                                 : std::nullopt;
        return DisplayRules::locksOnReturn(stored, secondsShown);
    };
    // FIXME: hand the timer store its onFinish and schedule it once timers exist.

    QDBusConnection bus = QDBusConnection::sessionBus();
    m_channel = new CommandChannel(m_jobs, bus, this);
    connect(m_channel, &CommandChannel::openSettingsRequested, this, &AppController::openSettings);
    if (bus.isConnected() && !m_channel->start())
        qCWarning(lcApp).noquote()
            << "Could not listen for job messages:" << bus.lastError().message();

    m_hotKey = new HotKey(
        m_defaults, [this] { hotKeyPressed(); }, this);
    // FIXME: the menu-bar item comes with its own work.
    AutoStart::Services autoServices{m_platform.idle.get(),
                                     *m_platform.awake,
                                     *m_platform.lock,
                                     *m_platform.battery,
                                     m_platform.screenPower.get()};
    startBreaks();
    m_autoStart = new AutoStart(
        *m_display,
        m_defaults,
        autoServices,
        [breaks = QPointer<BreakController>(m_breaks)](const QDateTime &now) {
            return breaks ? breaks->secondsSinceBreak(now)
                          : std::numeric_limits<double>::infinity();
        },
        m_platform.idleMinute,
        m_now,
        this);
    // The trigger follows the lid settings itself and runs the sensor only
    // while no display shows.
    m_lid = new LidPose(this);
    m_lidTrigger = new LidTrigger(
        m_defaults,
        *m_lid,
        [this] {
            if (m_autoStart->mayStartNow())
                m_display->show(false);
        },
        this);
    m_breaks->start();

    m_lockSleep = new ContinuousSleep(this);
    connect(m_lockSleep, &ContinuousSleep::elapsed, this, &AppController::scheduledLockFired);

    m_display->syncPermanent(DisplayController::permanentScreen(m_defaults));

    if (welcomeShowsAtLaunch(m_defaults, QProcessEnvironment::systemEnvironment())) {
        m_defaults.setBool(s_welcomeSeen, true);
        showWelcome();
    }
}

int AppController::testBreakSeconds(const QProcessEnvironment &env)
{
    bool ok = false;
    const int seconds = env.value(QStringLiteral("VELMARCH_BREAK_SECONDS_FOR_TESTS")).toInt(&ok);
    return ok && seconds > 0 ? seconds : 0;
}

void AppController::startBreaks()
{
    m_breakSensors = std::make_unique<DesktopBreakSensors>(
        DesktopBreakSensors::Sources{m_platform.idle.get(),
                                     m_platform.lock.get(),
                                     calls(),
                                     m_platform.input.get(),
                                     m_platform.frontWindow.get(),
                                     m_platform.idleHolds,
                                     QCoreApplication::applicationPid()});
    m_breakClock = std::make_unique<NowClock>(m_now);
    m_breakWindows = new BreakWindows(*m_breakClock);
    m_breakWindows->pill().preparePanel = m_platform.preparePanel;
    BreakController::PlanSource plan;
    if (const int seconds = testBreakSeconds(QProcessEnvironment::systemEnvironment())) {
        plan = [this, seconds] {
            BreakPlan p = BreakPlan::read(m_defaults);
            p.every = p.length = seconds;
            p.stretchOn = false;
            return p;
        };
    }
    m_breaks = new BreakController(BreakController::Services{m_defaults,
                                                             *m_breakClock,
                                                             m_breakSensors.get(),
                                                             m_breakWindows,
                                                             {},
                                                             plan});
    m_breaks->setJobs(m_jobs);
    m_breaks->deskScreen = [this]() -> QScreen * {
        return m_display && m_display->isPermanent()
                   ? DisplayController::permanentScreen(m_defaults)
                   : nullptr;
    };
    m_breaks->onRestingChanged = [self = QPointer<AppController>(this)](bool) {
        if (self)
            self->updateSources();
    };
    m_breaks->playEndSound = [this] {
        if (Foley *sounds = foley())
            sounds->play(FoleySound::eyeBreak,
                         isNight(nightMode(m_defaults),
                                 m_now(),
                                 weatherPlace(m_defaults),
                                 nightHours(m_defaults),
                                 QTimeZone::systemTimeZone()));
    };
    if (m_platform.sleep) {
        connect(m_platform.sleep.get(),
                &SleepEvents::willSleep,
                m_breaks,
                &BreakController::willSleep);
        connect(m_platform.sleep.get(), &SleepEvents::didWake, m_breaks, &BreakController::woke);
    }
    connect(qApp, &QCoreApplication::aboutToQuit, m_breaks, &BreakController::saveStats);
}

bool AppController::welcomeShowsAtLaunch(const Defaults &defaults, const QProcessEnvironment &env)
{
    return !defaults.boolValue(s_welcomeSeen)
           && !env.contains(QStringLiteral("XCTestConfigurationFilePath"));
}

void AppController::showingChanged(bool shown)
{
    const bool up = shown && !m_display->isPermanent();
    updateSources();
    if (m_breaks)
        m_breaks->deskDisplayChanged(up, m_now(), idleSeconds());
    awayChanged(shown);
    scheduleLock(up);
    m_lidTrigger->setDisplayShowing(m_display->window() != nullptr);
}

void AppController::updateSources()
{
    // The curtain shows the jobs too.
    const bool resting = m_breaks && m_breaks->phase().is(BreakPhase::State::Resting);
    const bool wanted = (m_display && m_display->window()) || resting;
    if (!m_sources) {
        if (!wanted)
            return;
        const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        m_sources = new SystemSources(m_jobs,
                                      m_defaults,
                                      SystemSources::Readers::system(*m_platform.battery, downloads),
                                      m_now,
                                      {},
                                      this);
    }
    if (wanted)
        m_sources->start();
    else
        m_sources->stop();
}

void AppController::awayChanged(bool shown)
{
    if (m_display->isPermanent()) {
        if (!shown)
            m_jobs.clearFinished();
        return;
    }
    if (shown) {
        // Jobs that finished while the user was still at the keyboard were seen.
        const double idle = idleSeconds();
        m_jobs.clearFinished(m_now().addMSecs(-qint64(idle * 1000.0)));
        m_statesAtShow.clear();
        for (const Job &job : m_jobs.jobs())
            m_statesAtShow.insert(job.id, job.state);
        return;
    }
    m_lastAwaySummary = awaySummary(m_statesAtShow, m_jobs.jobs());
    QStringList ids;
    for (const Job &job : m_lastAwaySummary)
        ids.append(logQuoted(job.id) + QLatin1Char(' ') + rawValue(job.state));
    // FIXME: show these in the "While you were away" panel once it exists.
    qCInfo(lcApp).noquote() << "away summary:" << ids.join(QStringLiteral(", "));
    m_jobs.clearFinished();
}

void AppController::scheduleLock(bool armed)
{
    m_lockSleep->stop();
    const qint64 minutes = m_defaults.integer(s_lockAfterMinutes);
    if (!armed || minutes <= 0)
        return;
    m_lockStart = m_now();
    m_lockSleep->start(std::chrono::minutes(minutes));
}

void AppController::hotKeyPressed()
{
    if (m_display->window()) {
        m_display->setHiddenByUser(m_display->isPermanent());
        m_display->dismiss(std::nullopt);
    } else {
        m_display->show(false);
    }
}

void AppController::scheduledLockFired()
{
    // Re-read: a raised value skips this lock rather than postponing it.
    const qint64 minutes = m_defaults.integer(s_lockAfterMinutes);
    if (!m_display || !m_display->window() || minutes <= 0)
        return;
    if (m_lockStart.secsTo(m_now()) >= minutes * 60)
        m_display->dismiss(true);
}

double AppController::idleSeconds() const
{
    if (!m_platform.idle)
        return 0;
    const std::optional<milliseconds> idle = m_platform.idle->sinceLastInput();
    return idle ? double(idle->count()) / 1000.0 : 0.0;
}

void AppController::openSettings()
{
    qCDebug(lcApp).noquote() << "open settings";
    // FIXME: the settings pages come with their own work.
    if (!m_settingsWindow)
        m_settingsWindow = standInWindow(QStringLiteral("Velmarch Settings"),
                                         QSize(1080, 700),
                                         QSize(820, 560));
    showAsApp(m_settingsWindow);
}

void AppController::showWelcome()
{
    if (m_welcomeWindow && m_welcomeWindow->isVisible()) {
        showAsApp(m_welcomeWindow);
        return;
    }
    delete m_welcomeWindow;
    // FIXME: the welcome walkthrough comes with its own work.
    m_welcomeWindow = standInWindow(QStringLiteral("Welcome to Velmarch"), QSize(640, 680), {});
    showAsApp(m_welcomeWindow);
}

CallDetector *AppController::calls()
{
    if (!m_calls && m_platform.makeCalls)
        m_calls = m_platform.makeCalls();
    return m_calls.get();
}

Foley *AppController::foley()
{
    if (!m_foley && m_platform.makeAudio && calls())
        m_foley = std::make_unique<Foley>(m_defaults, m_platform.makeAudio(), *m_calls);
    return m_foley.get();
}

void AppController::showAsApp(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}
