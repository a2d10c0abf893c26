/*
 * Builds the set of desktop services the rest of the application uses, by testing what the running
 * session offers. One pass looks for an X11 connection, a Wayland session and the message buses,
 * then fills a struct whose empty members mean the desktop lacks that feature. X11 services come
 * first, because later steps choose between them and bus services or replace them. Some members
 * are callables that either make a service on demand or point into an object owned by the same
 * struct.
 */
#include "App/PlatformServices.h"

#include <QUrl>

#include "Platform/Linux/DBusNames.h"
#include "Platform/Linux/EwmhAppWindows.h"
#include "Platform/Linux/EwmhDeskWindowing.h"
#include "Platform/Linux/EwmhFrontWindow.h"
#include "Platform/Linux/EwmhPanelWindowing.h"
#include "Platform/Linux/FreedesktopNotifications.h"
#include "Platform/Linux/KdeIdleTime.h"
#include "Platform/Linux/LogindScreenLock.h"
#include "Platform/Linux/LogindSleepEvents.h"
#include "Platform/Linux/MprisNowPlaying.h"
#include "Platform/Linux/MutterIdleTime.h"
#include "Platform/Linux/MutterScreenPower.h"
#include "Platform/Linux/PortalGlobalShortcut.h"
#include "Platform/Linux/PortalMotionPreference.h"
#include "Platform/Linux/PowerProfilesPowerState.h"
#include "Platform/Linux/SessionAwakeState.h"
#include "Platform/Linux/UPowerBatteries.h"
#include "Platform/Linux/XInputActivity.h"
#include "Platform/Linux/XcbIdleTime.h"
#include "Platform/Linux/XcbScreenPower.h"
#include "Platform/LoadedCalendars.h"
#include "Platform/LoadedMedia.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

#include <xcb/dpms.h>
#include <xcb/xcb.h>

// The threshold is info, so the probe's choices are logged by default while debug output stays
// off.
Q_LOGGING_CATEGORY(lcPlatform, "velmarch.platform", QtInfoMsg)

namespace {

// Nothing holds the display awake and nothing says how long the user has
// been away: the display then only opens when asked.
class NoDeskWindowing final : public DeskWindowing
{
public:
    bool isAvailable() const override { return false; }
    void prepare(WindowID) override {}
    void bringForward(WindowID) override {}
    std::optional<WindowID> activeWindow() override { return std::nullopt; }
    void activate(WindowID) override {}
};

// A null connection means no usable X11, and root has no meaning then.
struct X11
{
    xcb_connection_t *connection = nullptr;
    std::uint32_t root = 0;
};

// Borrows the connection Qt already holds, so callers must not close it. It is empty without a
// QGuiApplication, and when Qt runs on another platform plugin such as Wayland.
X11 x11()
{
    auto *app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!app || !app->connection())
        return {};
    xcb_connection_t *connection = app->connection();
    const xcb_setup_t *setup = xcb_get_setup(connection);
    // The iterator starts at the first screen, and rem counts the screens left. At zero, data must
    // not be read, so that case counts as no X11.
    const xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
    if (!screen.rem)
        return {};
    return {connection, screen.data->root};
}

bool hasDpms(xcb_connection_t *connection)
{
    if (!connection)
        return false;
    // The reply belongs to xcb's own cache and must not be freed. The first query for an extension
    // may wait for the server.
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_dpms_id);
    // The server also replies for an extension it lacks, so a reply alone proves nothing and
    // present decides.
    return extension && extension->present;
}

// Either variable is enough: with XDG_SESSION_TYPE at x11 but WAYLAND_DISPLAY set, this is true.
// An X11 connection can exist at the same time, through XWayland, so callers check the two
// separately.
bool isWaylandSession()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

PlatformServices PlatformServices::probe()
{
    PlatformServices services;
    const QDBusConnection system = QDBusConnection::systemBus();
    const QDBusConnection session = QDBusConnection::sessionBus();
    const X11 display = x11();

    // Kept apart from services until the idle source is chosen below. If another source wins, it
    // is destroyed when this function returns.
    std::unique_ptr<XcbIdleTime> xcbIdle;
    if (display.connection) {
        xcbIdle = std::make_unique<XcbIdleTime>(display.connection, display.root);
        auto ewmh = std::make_unique<EwmhDeskWindowing>(display.connection, display.root);
        // Holds a plain pointer into the object that services.windowing takes over next. Moving
        // the unique_ptr leaves the object where it is, but replacing services.windowing would
        // leave this callable dangling.
        services.preparePanel = [windowing = ewmh.get()](quint32 window) {
            windowing->preparePanel(window);
        };
        services.windowing = std::move(ewmh);
        services.panels = std::make_unique<EwmhPanelWindowing>(display.connection, display.root, 0);
        services.appWindows = std::make_unique<EwmhAppWindows>(display.connection, display.root);
        services.screenPower = std::make_unique<XcbScreenPower>(display.connection);
        auto input = std::make_unique<XInputActivity>();
        // An input source that can't work is dropped here, so the member stays null and reads as
        // no signal.
        if (input->isAvailable())
            services.input = std::move(input);
        // The screens are read anew at each call, so one plugged in later is included.
        services.frontWindow
            = std::make_unique<EwmhFrontWindow>(display.connection, display.root, [] {
                  QList<QRect> rects;
                  for (QScreen *screen : QGuiApplication::screens()) {
                      const QRect g = screen->geometry();
                      const qreal r = screen->devicePixelRatio();
                      rects.append(QRect(g.topLeft() * r, g.size() * r));
                  }
                  return rects;
              });
    } else {
        // Unlike panels or appWindows, windowing is filled on both branches, so it needs no null
        // check.
        services.windowing = std::make_unique<NoDeskWindowing>();
    }
    const bool wayland = isWaylandSession();
    {
        auto mutter = std::make_unique<MutterIdleTime>(session);
        auto kde = std::make_unique<KdeIdleTime>(session);
        IdleSources offered;
        offered.wayland = wayland;
        // Without X11 xcbIdle is null, so the pointer is tested before its availability.
        offered.xServer = xcbIdle && xcbIdle->isAvailable();
        // The bus is asked only when its answer decides.
        const bool askBus = session.isConnected() && (wayland || !offered.xServer);
        offered.mutter = askBus && mutter->isAvailable();
        // KDE is asked last, and only under Wayland once Mutter has declined. On X11 with a
        // working server idle time, askBus is false and neither is asked. On X11 without one, only
        // Mutter is.
        offered.kde = askBus && wayland && !offered.mutter && kde->isAvailable();
        const IdleSource source = chooseIdleSource(offered);
        if (source == IdleSource::XServer)
            services.idle = std::move(xcbIdle);
        else if (source == IdleSource::Mutter)
            services.idle = std::move(mutter);
        else if (source == IdleSource::Kde)
            services.idle = std::move(kde);
        // Stays false when a Wayland session falls back to the X server's idle time, the case the
        // log line below points out.
        services.idleSeesWayland = wayland
                                   && (source == IdleSource::Mutter || source == IdleSource::Kde);
        if (source != IdleSource::None)
            qCInfo(lcPlatform).noquote()
                << "idle time from" << QString::fromUtf8(idleSourceName(source).data())
                << (wayland && source == IdleSource::XServer
                        ? "(XWayland: input to Wayland windows is not seen)"
                        : "");
    }
    // Without a session bus, notifications, motion and findDesktopShortcut stay null.
    if (session.isConnected()) {
        services.notifications = std::make_unique<FreedesktopNotifications>(session);
        services.motion = std::make_unique<PortalMotionPreference>(session);
        // No application grabs keys under Wayland; the portal lets the desktop keep one.
        if (wayland)
            services.findDesktopShortcut = [session](QObject *context, DesktopShortcutFound found) {
                // The answer arrives through a callback, so the connection handle and found are
                // carried along by value.
                PortalGlobalShortcut::probe(session,
                                            context,
                                            [session, found = std::move(found)](bool offered) {
                                                qCInfo(lcPlatform).noquote()
                                                    << (offered ? "global shortcut through the "
                                                                  "desktop portal"
                                                                : "no desktop portal for global "
                                                                  "shortcuts");
                                                // When the portal declines, found is not called at
                                                // all, so a caller must not wait for a negative
                                                // answer.
                                                if (offered)
                                                    found(std::make_unique<PortalGlobalShortcut>(
                                                        session));
                                            });
            };
        // False without X11, since hasDpms accepts a null connection.
        const bool dpms = hasDpms(display.connection);
        // The bus is asked only when its answer decides.
        const bool displayConfig = !wayland && !dpms
                                   && session.interface()->isServiceRegistered(
                                       DBusNames::mutterDisplayConfig);
        // This replaces the XcbScreenPower set earlier when there was an X11 connection, so it has
        // to run after that block.
        if (MutterScreenPower::isPreferred(wayland, dpms, displayConfig))
            services.screenPower = std::make_unique<MutterScreenPower>(session);
    }
    if (!services.idle)
        qCInfo(lcPlatform) << "The desktop does not tell the idle time: idle start is unavailable.";

    // The pointer for idleHolds is taken before the move below, which leaves the local awake null.
    auto awake = std::make_unique<SessionAwakeState>(system, session);
    // Lives as long as the services that hold this.
    services.idleHolds = [awake = awake.get()] { return awake->idleHolds(); };
    services.awake = std::move(awake);
    services.wayland = wayland;
    services.lock = std::make_unique<LogindScreenLock>(system, session);
    services.battery = std::make_unique<UPowerBatteries>(system);
    services.power = std::make_unique<PowerProfilesPowerState>(system);
    services.makeAudio = [] { return std::make_unique<LoadedAudioOutput>(); };
    services.makeCalls = [] { return std::make_unique<LoadedCallDetector>(); };
    services.makeCalendars = &LoadedCalendars::service;
    // Asks for the session bus when called rather than capturing the handle. Qt returns the same
    // shared connection.
    services.makeNowPlaying = [](const Clock &clock) {
        return std::make_unique<MprisNowPlaying>(QDBusConnection::sessionBus(), clock);
    };
    services.sleep = std::make_unique<LogindSleepEvents>(system);

    // Test-only: end-to-end tests cannot wait real minutes for an idle start.
    bool ok = false;
    // ok is false when the variable is unset or not a number, and zero or less is refused too. A
    // value of 2 makes an idle minute last 2 seconds instead of 60.
    const int testSeconds = qEnvironmentVariableIntValue("VELMARCH_IDLE_SECONDS_FOR_TESTS", &ok);
    if (ok && testSeconds > 0)
        services.idleMinute = std::chrono::seconds(testSeconds);
    // Test-only, and only a server on this machine: the forecast and the
    // lyrics never go anywhere but the built-in services otherwise.
    const auto local = [](const char *variable) {
        const QUrl url(qEnvironmentVariable(variable));
        // The host must match exactly, so a longer name that merely begins with localhost is
        // refused, as is https. A port or path is accepted, because host() leaves both out. An
        // unset variable gives an invalid URL and so an empty result.
        const bool here = url.isValid() && url.scheme() == QLatin1String("http")
                          && (url.host() == QLatin1String("127.0.0.1")
                              || url.host() == QLatin1String("localhost"));
        return here ? url.toString() : QString();
    };
    services.weatherBase = local("VELMARCH_WEATHER_BASE_FOR_TESTS");
    services.lyricsBase = local("VELMARCH_LYRICS_BASE_FOR_TESTS");
    // The struct holds unique_ptrs, so it can be moved but not copied. The plain pointers inside
    // its callables survive a move.
    return services;
}
