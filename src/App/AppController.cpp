#include "App/AppController.h"

#include "Core/Clocks/ClockOptions.h"
#include "Core/Display/DeskScreen.h"
#include "Core/Faces/FaceListModel.h"
#include "Core/Jobs/CommandChannel.h"
#include "Core/LogText.h"
#include "Core/Look/NightMode.h"
#include "Core/Look/Theme.h"
#include "Core/Settings/SettingKey.h"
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
#include "Platform/Foley.h"
#include "Platform/HotKey.h"
#include "Platform/LidPose.h"
#include "Platform/LidTrigger.h"
#include "Shared/Wire.h"
#include "Sources/SystemSources.h"
#include "UI/Display/AutoStart.h"
#include "UI/Display/BurnIn.h"
#include "UI/Display/DisplayController.h"
#include "UI/Display/DisplayRootView.h"
#include "UI/Display/DisplayRules.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLoggingCategory>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QWidget>

#include <limits>

Q_LOGGING_CATEGORY(lcApp, "velmarch.app", QtInfoMsg)

using namespace std::chrono;

namespace {

constexpr int HandOverTimeoutMs = 5000;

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

} // namespace

AppController::AppController(Platform platform, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_platformFactory(std::move(platform))
    , m_clock(clock ? *clock : m_systemClock)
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
        root->setBackdrop(
            std::make_unique<BackdropView>(m_defaults, *m_backdropPower, *m_backdropReselection));
        // No widget boards exist yet, so none holds the owl.
        root->setCorner(std::make_unique<MascotCorner>(m_jobs, m_defaults, [](Face, const auto &) {
            return false;
        }));
        connect(&display, &DisplayController::controlsVisibleChanged, root, [root, &display] {
            root->setControlsVisible(display.controlsVisible());
        });
        connect(root, &DisplayRootView::dismissRequested, &display, [&display] {
            display.dismiss(std::nullopt);
        });
        return root;
    };
    m_display = new DisplayController(m_jobs, m_defaults, displayServices, content, m_clock);
    m_display->onShowingChanged = [self = QPointer<AppController>(this)](bool shown) {
        if (self)
            self->showingChanged(shown);
    };
    m_display->locksWhenEnding = [&defaults = m_defaults](double secondsShown) {
        return DisplayRules::locksOnReturn(defaults.integer(SettingKey::lockOnReturnMinutes),
                                           secondsShown);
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
    // No break scheduler yet: no break has ever ended.
    m_autoStart = new AutoStart(
        *m_display,
        m_defaults,
        autoServices,
        [](const QDateTime &) { return std::numeric_limits<double>::infinity(); },
        m_clock,
        m_platform.idleMinute,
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
    // FIXME: the break controller comes with its own work.

    m_lockSleep = new ContinuousSleep(this);
    connect(m_lockSleep, &ContinuousSleep::elapsed, this, &AppController::scheduledLockFired);

    m_display->syncPermanent(DisplayController::permanentScreen(m_defaults));

    if (welcomeShowsAtLaunch(m_defaults, QProcessEnvironment::systemEnvironment())) {
        m_defaults.setBool(SettingKey::welcomeSeen, true);
        showWelcome();
    }
}

bool AppController::welcomeShowsAtLaunch(const Defaults &defaults, const QProcessEnvironment &env)
{
    return !defaults.boolValue(SettingKey::welcomeSeen)
           && !env.contains(QStringLiteral("XCTestConfigurationFilePath"));
}

void AppController::showingChanged(bool shown)
{
    const bool up = shown && !m_display->isPermanent();
    updateSources();
    // FIXME: tell the break controller (deskDisplayChanged) once it exists.
    awayChanged(shown);
    scheduleLock(up);
    m_lidTrigger->setDisplayShowing(m_display->window() != nullptr);
}

void AppController::updateSources()
{
    // FIXME: a resting break also keeps the sources running.
    const bool wanted = m_display && m_display->window();
    if (!m_sources) {
        if (!wanted)
            return;
        const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        m_sources = new SystemSources(m_jobs,
                                      m_defaults,
                                      SystemSources::Readers::system(*m_platform.battery, downloads),
                                      m_clock,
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
        m_jobs.clearFinished(m_clock.now().addMSecs(-qint64(idle * 1000.0)));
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
    const qint64 minutes = m_defaults.integer(SettingKey::lockAfterMinutes);
    if (!armed || minutes <= 0)
        return;
    m_lockStart = m_clock.now();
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
    const qint64 minutes = m_defaults.integer(SettingKey::lockAfterMinutes);
    if (!m_display || !m_display->window() || minutes <= 0)
        return;
    if (m_lockStart.secsTo(m_clock.now()) >= minutes * 60)
        m_display->dismiss(true);
}

double AppController::idleSeconds() const
{
    return ::idleSeconds(m_platform.idle.get());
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

Foley *AppController::foley()
{
    if (!m_foley && m_platform.makeAudio && m_platform.makeCalls) {
        m_calls = m_platform.makeCalls();
        m_foley = std::make_unique<Foley>(m_defaults, m_platform.makeAudio(), *m_calls);
    }
    return m_foley.get();
}

void AppController::showAsApp(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}
