#include "UI/Display/AutoStart.h"

#include "Core/Settings/Defaults.h"
#include "Platform/AwakeState.h"
#include "Platform/BatterySource.h"
#include "Platform/IdleTime.h"
#include "Platform/ScreenLock.h"
#include "Platform/ScreenPower.h"
#include "UI/Display/DisplayController.h"

#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>

#include <limits>

Q_LOGGING_CATEGORY(lcAutoStart, "velmarch.autostart", QtInfoMsg)

using namespace std::chrono;

namespace {

const QString s_autoStart = QStringLiteral("autoStart");
const QString s_idleMinutes = QStringLiteral("idleMinutes");
const QString s_alsoOnBattery = QStringLiteral("alsoOnBattery");
const QString s_pausedUntil = QStringLiteral("pausedUntil");

} // namespace

AutoStart::Outcome AutoStart::decide(const Check &check,
                                     bool armed,
                                     const std::function<Conditions()> &gather)
{
    if (check.showing)
        return {false, false};
    if (check.idleSeconds < check.thresholdSeconds)
        return {true, false};
    if (!armed || check.paused)
        return {armed, false};
    const Conditions c = gather();
    if (!c.autoStart || !(c.alsoOnBattery || c.onCharger) || c.keptAwake || c.screenOff)
        return {armed, false};
    return {false, true};
}

void AutoStart::registerDefaults(Defaults &defaults)
{
    using Type = Defaults::Type;
    defaults.registerDefault(s_autoStart, Type::Bool, true);
    defaults.registerDefault(s_idleMinutes, Type::Integer, 5);
    defaults.registerDefault(s_alsoOnBattery, Type::Bool, false);
    defaults.registerDefault(s_pausedUntil, Type::Double, 0.0);
    defaults.registerDefault(QStringLiteral("displayName"), Type::String, QString());
    defaults.registerDefault(QStringLiteral("lidStart"), Type::Bool, false);
    defaults.registerDefault(QStringLiteral("lidThreshold"), Type::Double, 130.0);
    defaults.registerDefault(QStringLiteral("chime"), Type::Bool, true);
    defaults.registerDefault(QStringLiteral("signal"), Type::String, QStringLiteral("flood"));
}

qint64 AutoStart::idleMinutes(const Defaults &defaults)
{
    // Nothing writes less than a minute; a zero period would spin.
    return qMax<qint64>(1, defaults.integer(s_idleMinutes));
}

milliseconds AutoStart::period(qint64 idleMinutes, milliseconds minute)
{
    const milliseconds half(minute.count() * qMax<qint64>(1, idleMinutes) / 2);
    const milliseconds cap(minute.count() * MaxPeriod.count() / 60);
    return std::max(milliseconds(1), std::min(half, cap));
}

AutoStart::AutoStart(DisplayController &display,
                     Defaults &defaults,
                     Services services,
                     SecondsSinceBreak secondsSinceBreak,
                     milliseconds minute,
                     Now now,
                     QObject *parent)
    : QObject(parent)
    , m_display(display)
    , m_defaults(defaults)
    , m_services(services)
    , m_secondsSinceBreak(std::move(secondsSinceBreak))
    , m_minute(minute)
    , m_now(now ? std::move(now) : Now([] { return QDateTime::currentDateTime(); }))
    , m_timer(new QTimer(this))
{
    // Read once: a later change moves the threshold, not the period.
    m_timer->setInterval(period(idleMinutes(m_defaults), m_minute));
    m_timer->setTimerType(Qt::CoarseTimer);
    connect(m_timer, &QTimer::timeout, this, &AutoStart::tick);
    if (m_services.idle) {
        m_timer->start();
        // Someone idle long enough at launch gets the display at once, not a
        // period later.
        QTimer::singleShot(0, this, &AutoStart::tick);
    } else
        qCInfo(lcAutoStart)
            << "No idle time from the desktop: the display will not open by itself.";
}

milliseconds AutoStart::interval() const
{
    return m_timer->intervalAsDuration();
}

bool AutoStart::isPaused(const QDateTime &now) const
{
    return m_defaults.doubleValue(s_pausedUntil) > double(now.toMSecsSinceEpoch()) / 1000.0;
}

void AutoStart::tick()
{
    if (!m_services.idle)
        return;
    const QDateTime now = m_now();
    const std::optional<milliseconds> input = m_services.idle->sinceLastInput();
    double idle = input ? double(input->count()) / 1000.0 : 0.0;
    if (m_secondsSinceBreak)
        idle = std::min(idle, m_secondsSinceBreak(now));

    Check check;
    check.showing = m_display.window() != nullptr;
    check.idleSeconds = idle;
    check.thresholdSeconds = double(idleMinutes(m_defaults)) * double(m_minute.count()) / 1000.0;
    check.paused = isPaused(now);
    const Outcome outcome = decide(check, m_armed, [this] {
        Conditions c;
        c.autoStart = m_defaults.boolValue(s_autoStart);
        c.onCharger = onCharger();
        c.alsoOnBattery = m_defaults.boolValue(s_alsoOnBattery);
        c.keptAwake = displayKeptAwake();
        c.screenOff = screenOff(DisplayController::targetScreen(m_defaults));
        return c;
    });
    m_armed = outcome.armed;
    if (!outcome.show)
        return;

    qCInfo(lcAutoStart) << "idle start";
    if (QScreen *permanent = DisplayController::permanentScreen(m_defaults))
        m_display.show(permanent,
                       DisplayController::Kind::Permanent,
                       DisplayController::Start::ByUser);
    else if (QScreen *target = DisplayController::targetScreen(m_defaults))
        m_display.show(target, DisplayController::Kind::Ordinary, DisplayController::Start::ByIdle);
}

bool AutoStart::mayStartNow() const
{
    return !isPaused(m_now()) && !m_display.window() && !displayKeptAwake()
           && !screenOff(DisplayController::targetScreen(m_defaults));
}

bool AutoStart::onCharger() const
{
    const std::optional<BatterySource::Reading> reading = m_services.battery.read();
    return !reading || reading->onAC;
}

bool AutoStart::displayKeptAwake() const
{
    return m_services.awake.displayKeptAwakeByOthers();
}

bool AutoStart::screenOff(QScreen *screen) const
{
    return !screen || m_services.lock.isLocked()
           || (m_services.power && m_services.power->isAsleep(screen->name()))
           || m_services.awake.screenSaverActive();
}
