/*
 * Runs the schedule as a state machine driven by a periodic tick and one countdown. Each tick adds
 * screen time to the clock, asks it for the next break and moves the phase between counting, held
 * and warning. The warning's countdown ticks once more to open the rest, and the rest's countdown
 * ends it. Sleep, the desk display and the user's choices come in through their own methods and
 * share the same helpers. Phase and clock change only through setPhase and setClock, which signal
 * real changes only.
 */
#include "Core/Breaks/BreakController.h"

#include "Core/Breaks/BreakLog.h"
#include "Core/Breaks/BreakScreens.h"
#include "Core/Breaks/BreakSensors.h"
#include "Core/Breaks/BreakSettings.h"
#include "Core/Breaks/OfficeHours.h"
#include "Core/Posture/PostureWatch.h"
#include "Core/Settings/Defaults.h"
#include "Core/Time/Clock.h"

#include <QTimer>

#include <cmath>
#include <limits>
#include <utility>

Q_LOGGING_CATEGORY(lcBreaks, "velmarch.breaks", QtInfoMsg)

using State = BreakPhase::State;

static QString describe(const BreakPhase &phase)
{
    switch (phase.state) {
    case State::Held:
        return QStringLiteral("held ") + rawValue(phase.reason);
    case State::Warning:
        return QStringLiteral("warning ") + rawValue(phase.kind);
    case State::Resting:
        return QStringLiteral("resting ") + rawValue(phase.kind);
    case State::Off:
        return QStringLiteral("off");
    case State::Counting:
        break;
    }
    return QStringLiteral("counting");
}

static double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return from.msecsTo(to) / 1000.0;
}

BreakController::BreakController(Services services, QObject *parent)
    : QObject(parent)
    , m_defaults(services.defaults)
    , m_clockSource(services.clock)
    , m_sensors(services.sensors)
    , m_screens(services.screens)
    , m_plan(std::move(services.plan))
    , m_stats(BreakStats::read(m_defaults))
    , m_countdown(services.bootClock ? new ContinuousSleep(std::move(services.bootClock), this)
                                     : new ContinuousSleep(this))
    , m_lastTick(m_clockSource.now())
    // What was just read is on disk: the first write waits its minute like any other, so a
    // start writes nothing (and a short run only what quitting saves).
    , m_savedAt(m_lastTick)
{
    // One countdown serves both the warning and the rest; m_countdownKind tells which of them ran
    // out.
    connect(m_countdown, &ContinuousSleep::elapsed, this, &BreakController::countdownElapsed);
}

BreakController::~BreakController() = default;

BreakPlan BreakController::plan() const
{
    return m_plan ? m_plan() : BreakPlan::read(m_defaults);
}

QDateTime BreakController::now() const
{
    return m_clockSource.now();
}

bool BreakController::breaksOn() const
{
    return m_defaults.boolValue(BreakSettings::On);
}

// Cheapest first: the sound server is asked only when all else allows.
bool BreakController::postureMayRun(bool inOffice, double idle, bool locked) const
{
    // Warning and resting stop the posture watch in warn and rest; refusing here keeps the next
    // tick from starting it again.
    if (m_phase.is(State::Warning) || m_phase.is(State::Resting))
        return false;
    if (!m_defaults.boolValue(BreakSettings::PostureOn))
        return false;
    if (!inOffice || m_awaySince || locked || idle >= PostureIdleSeconds)
        return false;
    return !(m_sensors && m_sensors->audioInputRunning());
}

void BreakController::start()
{
    if (m_timer)
        return;
    // The counter's present value is the baseline, so keys typed before the start do not count in
    // the first tick.
    m_keyCount = m_sensors ? m_sensors->keyCount() : 0;
    m_lastTick = now();
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::CoarseTimer);
    m_timer->setInterval(TickMs);
    connect(m_timer, &QTimer::timeout, this, qOverload<>(&BreakController::tick));
    m_timer->start();
}

bool BreakController::isStarted() const
{
    return m_timer != nullptr;
}

void BreakController::tick()
{
    const QDateTime moment = now();
    // With breaks and posture off nothing the sensors tell is used: they
    // are left alone, which spares the X server a round trip every tick.
    if (!m_sensors || !(breaksOn() || m_defaults.boolValue(BreakSettings::PostureOn))) {
        // Passing the old key count below makes the tick's key difference zero, and this flag has
        // the count read afresh once the sensors are used again.
        m_sensorsResting = m_sensors != nullptr;
        tick(moment, 0, m_keyCount, false, [](double kps) {
            SmartPauseSignals s;
            s.keysPerSecond = kps;
            return s;
        });
        return;
    }
    // Keys typed while the sensors rested count toward no tick.
    if (std::exchange(m_sensorsResting, false))
        m_keyCount = m_sensors->keyCount();
    tick(moment,
         m_sensors->idleSeconds(),
         m_sensors->keyCount(),
         m_sensors->screenLocked(),
         [this](double kps) { return m_sensors->smartPause(kps); });
}

void BreakController::tick(const QDateTime &now,
                           double idle,
                           quint32 keys,
                           bool locked,
                           const std::function<SmartPauseSignals(double)> &readSignals)
{
    if (!std::isfinite(idle) || idle < 0)
        idle = 0;
    const double elapsed = secondsBetween(m_lastTick, now);
    m_lastTick = now;
    // Unsigned subtraction stays right when the counter wraps: from 4294967295 to 4 gives 5 keys.
    const quint32 keysDelta = keys - m_keyCount;
    m_keyCount = keys;

    const bool inOffice = !m_defaults.boolValue(BreakSettings::OfficeHours)
                          || OfficeHours::read(m_defaults).contains(now);
    const double away = m_awaySince ? secondsBetween(*m_awaySince, now) : idle;

    if (m_posture)
        m_posture->update(postureMayRun(inOffice, idle, locked));

    // A preview freezes the schedule. The last tick has already moved on above, so the time spent
    // in the preview is not counted afterwards.
    if (m_phase.isPreview())
        return;

    // A break the user asked for may run on outside office hours, but turning breaks off ends it
    // as well.
    const bool manualRest = m_phase.is(State::Resting) && m_phase.origin == BreakOrigin::Manual;
    if (!breaksOn() || !(inOffice || manualRest)) {
        if (m_phase.is(State::Resting))
            finish(true, false);
        if (m_phase.is(State::Warning))
            waitForBreak(std::nullopt);
        setPhase(BreakPhase::off());
        setClock(BreakClock{});
        m_interruption.reset();
        return;
    }
    // Time on a break is no screen time, and the countdown, not the tick, ends the rest.
    if (m_phase.is(State::Resting))
        return;

    const BreakPlan plan = this->plan();
    BreakClock clock = m_clock;
    // Nothing is counted while the user is away. The clock stays as it was until the absence is
    // long enough to credit as a break.
    if (m_awaySince || locked || m_sleptAt) {
        clock.creditAway(away, plan);
        setClock(clock);
        waitForBreak(std::nullopt);
        return;
    }

    // The tick works on a copy and stores it once, so listeners hear of at most one clock change
    // here.
    const double counted = clock.advance(elapsed, idle, plan);
    setClock(clock);
    if (counted > 0)
        m_stats.addScreenTime(counted, m_clock.session, now);
    // A clock set back must not stop the minutely save until it catches up.
    if (!m_savedAt || secondsBetween(*m_savedAt, now) >= SaveEverySeconds || now < *m_savedAt) {
        m_stats.save(m_defaults);
        m_savedAt = now;
        emit statsChanged();
    }

    const BreakClock::Next next = m_clock.effectiveNext(plan, now);
    std::optional<SmartPauseReason> held;
    // The signals are costly to read, so they are asked for only in the last minute before a
    // break. Further off, a remembered interruption is dropped.
    if (m_defaults.boolValue(BreakSettings::SmartPause) && next.seconds <= SmartPauseWindowSeconds) {
        // The countdown can tick shortly after the timer did. Dividing by at least one second
        // keeps 3 keys in 0.2 seconds at 3 per second instead of 15.
        const double kps = double(keysDelta) / std::max(1.0, elapsed);
        held = pauseReason(readSignals(kps).reason(), now);
    } else {
        m_interruption.reset();
    }

    // This also takes back a warning already on screen when the user goes idle or the break is no
    // longer due.
    if (idle >= IdleSeconds || next.seconds > 0) {
        waitForBreak(std::nullopt);
        return;
    }
    if (held) {
        waitForBreak(held);
        return;
    }
    // A timer tick halfway through the warning finds about 5 seconds left and changes nothing. If
    // the kind due has changed meanwhile, the code falls through and warns for the new one.
    if (m_phase.is(State::Warning) && m_phase.kind == next.kind) {
        const double left = secondsBetween(now, m_phase.ends);
        if (left <= 0)
            rest(next.kind, BreakOrigin::Scheduled, now);
        else if (left > WarningSeconds)
            // The wall clock went back during the warning: warn afresh
            // rather than wait for the old end.
            warn(next.kind, now);
        return;
    }
    warn(next.kind, now);
}

void BreakController::setPhase(const BreakPhase &phase)
{
    // The end time is part of the comparison, so a warning restarted with a new end still signals.
    if (m_phase == phase)
        return;
    m_phase = phase;
    qCInfo(lcBreaks).noquote() << "break phase:" << describe(m_phase);
    emit phaseChanged();
}

void BreakController::setClock(const BreakClock &clock)
{
    if (m_clock == clock)
        return;
    m_clock = clock;
    emit clockChanged();
}

void BreakController::waitForBreak(std::optional<SmartPauseReason> held)
{
    // Only a warning is cleaned up here. Callers must not come with a rest in progress, since its
    // curtain and countdown would be left running; finish is the way out of a rest.
    if (m_phase.is(State::Warning)) {
        cancelCountdown();
        if (m_screens)
            m_screens->closePill();
    }
    setPhase(held ? BreakPhase::held(*held) : BreakPhase::counting());
}

std::optional<SmartPauseReason> BreakController::pauseReason(std::optional<SmartPauseReason> signal,
                                                             const QDateTime &now)
{
    // Typing holds a break only while it lasts; the other reasons are remembered and outlast their
    // signal.
    if (signal && *signal != SmartPauseReason::Typing) {
        m_interruption = Interruption{*signal, std::nullopt};
        return signal;
    }
    if (!m_interruption)
        return signal;
    // The first tick without the signal is taken as its end. A call found gone at 12:00:05 holds
    // the break until 12:01:05, when the current signal, perhaps typing, decides again.
    const QDateTime ended = m_interruption->ended.value_or(now);
    if (secondsBetween(ended, now) < InterruptionSeconds) {
        m_interruption->ended = ended;
        return m_interruption->reason;
    }
    m_interruption.reset();
    return signal;
}

void BreakController::warn(BreakKind kind, const QDateTime &now)
{
    // A warning may replace a running one, so the old countdown goes first. The phase is set
    // before the pill opens because the pill is handed this controller and can read the phase from
    // it.
    cancelCountdown();
    setPhase(BreakPhase::warning(kind, now.addMSecs(qint64(WarningSeconds * 1000))));
    if (m_posture)
        m_posture->stop();
    if (m_screens)
        m_screens->showPill(*this);
    startCountdown(Countdown::Warning, WarningSeconds);
}

void BreakController::rest(BreakKind kind, BreakOrigin origin, const QDateTime &now)
{
    // The first rest wins: a second request, or a scheduled break during a preview, changes
    // neither the end nor the origin.
    if (m_phase.is(State::Resting))
        return;
    cancelCountdown();
    if (m_screens)
        m_screens->closePill();
    if (m_posture)
        m_posture->stop();
    const double length = plan().lengthOf(kind == BreakKind::Stretch);
    const QDateTime ends = now.addMSecs(qint64(length * 1000));
    setPhase(BreakPhase::resting(kind, ends, origin));
    if (m_screens)
        m_screens->showCurtain(*this, kind, ends, length);
    if (onRestingChanged)
        onRestingChanged(true);
    startCountdown(Countdown::Rest, length);
}

void BreakController::finish(bool skipped, bool recorded)
{
    if (!m_phase.is(State::Resting))
        return;
    // Both are copied now because the counting phase set below resets them to their defaults.
    const BreakKind kind = m_phase.kind;
    const BreakOrigin origin = m_phase.origin;
    cancelCountdown();
    if (m_screens)
        m_screens->closeCurtain();
    setPhase(BreakPhase::counting());
    if (onRestingChanged)
        onRestingChanged(false);
    // Previews and unrecorded rests set this too. Moving the last tick here makes the next one
    // count from the end of the rest.
    m_endedAt = now();
    m_lastTick = *m_endedAt;
    if (recorded && origin != BreakOrigin::Preview)
        record(kind, skipped);
}

void BreakController::record(BreakKind kind, bool skipped)
{
    // A skipped break restarts its interval like a taken one, but the session keeps running
    // because the user never left the screen.
    BreakClock clock = m_clock;
    clock.finish(kind, skipped);
    setClock(clock);
    const QDateTime moment = now();
    m_stats.record(!skipped, moment);
    m_stats.save(m_defaults);
    m_savedAt = moment;
    emit statsChanged();
}

void BreakController::startCountdown(Countdown what, double seconds)
{
    m_countdownKind = what;
    // A length that is not finite becomes zero, and the range keeps the conversion to whole
    // milliseconds from overflowing.
    const double ms = std::isfinite(seconds) ? std::clamp(seconds * 1000.0, 0.0, 1e9) : 0.0;
    m_countdown->start(std::chrono::milliseconds(qint64(ms)));
}

void BreakController::cancelCountdown()
{
    // With the kind cleared, an elapsed signal that still arrives does nothing.
    m_countdownKind = Countdown::None;
    m_countdown->stop();
}

void BreakController::countdownElapsed()
{
    // Cleared before acting, because the tick below may start the rest's countdown and set the
    // kind anew.
    const Countdown what = std::exchange(m_countdownKind, Countdown::None);
    if (what == Countdown::Warning) {
        // Going through a full tick checks idleness, the lock and smart pause once more before the
        // curtain opens.
        tick();
    } else if (what == Countdown::Rest) {
        finish(false, true);
        // After the curtain has gone and the keyboard is free: a sound is
        // never what keeps a break up.
        if (playEndSound)
            QMetaObject::invokeMethod(this, playEndSound, Qt::QueuedConnection);
    }
}

void BreakController::skip()
{
    // Strict mode forbids skipping real breaks; a preview can always be closed.
    if (!m_phase.isPreview() && plan().strict)
        return;
    if (m_phase.is(State::Resting)) {
        finish(true, true);
    } else if (m_phase.is(State::Warning)) {
        // The kind must be copied before waitForBreak replaces the phase.
        const BreakKind kind = m_phase.kind;
        waitForBreak(std::nullopt);
        record(kind, true);
    }
}

bool BreakController::mayPostpone() const
{
    if (!plan().strict)
        return true;
    // The postponement stays in the clock after its time has passed, until a break finishes, so
    // strict mode grants one delay per break. A delay chosen while strict was off does not use it
    // up.
    return !m_clock.postponement || !m_clock.postponement->usedStrictAllowance;
}

void BreakController::postpone(double minutes, const QDateTime &now)
{
    if (!m_phase.is(State::Warning) || !mayPostpone())
        return;
    // Anything beyond a day is cut to a day, and a value that is not finite means no delay.
    const double seconds = std::isfinite(minutes) ? std::clamp(minutes, 0.0, 24.0 * 60) * 60 : 0;
    BreakClock clock = m_clock;
    clock.postponement = BreakClock::Postponement{m_phase.kind,
                                                  now.addMSecs(qint64(seconds * 1000)),
                                                  plan().strict};
    setClock(clock);
    waitForBreak(std::nullopt);
}

void BreakController::restNow()
{
    const BreakPlan p = plan();
    // Takes a stretch when it is due, or when an eye break is due and the stretch is at most half
    // an eye interval off. With the default plan, 1200 seconds since the eye break and 3000 since
    // the stretch give a stretch; 600 and 3000 give an eye break. A postponement plays no part.
    const bool stretch = p.stretchOn
                         && (m_clock.sinceStretch >= p.stretchEvery
                             || (m_clock.sinceEye >= p.every
                                 && m_clock.sinceStretch + 0.5 * p.every >= p.stretchEvery));
    rest(stretch ? BreakKind::Stretch : BreakKind::Eye, BreakOrigin::Manual, now());
}

void BreakController::deskDisplayChanged(bool up, const QDateTime &now, double idle)
{
    if (up) {
        // The absence is dated back to the last input: 90 idle seconds when the display appears
        // count as 90 seconds already away.
        const double since = std::isfinite(idle) ? std::clamp(idle, 0.0, 1e9) : 0.0;
        m_awaySince = now.addMSecs(-qint64(since * 1000));
        if (m_phase.is(State::Held) || m_phase.is(State::Warning))
            waitForBreak(std::nullopt);
        else if (m_phase.is(State::Resting))
            finish(false, true);
        return;
    }
    if (!m_awaySince)
        return;
    // The whole absence is credited at once, and resetting the last tick keeps it from being
    // counted as screen time.
    BreakClock clock = m_clock;
    clock.creditAway(secondsBetween(*m_awaySince, now), plan());
    setClock(clock);
    m_awaySince.reset();
    m_lastTick = now;
}

double BreakController::secondsSinceBreak(const QDateTime &now) const
{
    if (m_phase.is(State::Warning) || m_phase.is(State::Resting))
        return 0;
    // Infinity lets a caller compare against any limit before the first rest has ended.
    if (!m_endedAt)
        return std::numeric_limits<double>::infinity();
    return secondsBetween(*m_endedAt, now);
}

QString BreakController::statusText() const
{
    switch (m_phase.state) {
    case State::Held:
        return QStringLiteral("Waiting while ") + phrase(m_phase.reason);
    case State::Warning:
        return QStringLiteral("Starting now");
    case State::Resting:
        return QStringLiteral("On a break");
    case State::Off:
        if (!breaksOn())
            return QStringLiteral("Off");
        return m_defaults.boolValue(BreakSettings::OfficeHours)
                   ? QStringLiteral("Quiet outside office hours")
                   : QStringLiteral("Starting");
    case State::Counting:
        break;
    }
    const BreakClock::Next next = m_clock.effectiveNext(plan(), now());
    // Rounded up, so 61 seconds read as 2 minutes and "now" appears only when nothing is left.
    const double minutes = std::ceil(next.seconds / 60.0);
    const QString name = displayName(next.kind);
    if (!(minutes > 0))
        return name + QStringLiteral(" now");
    const qint64 n = minutes < 1e9 ? qint64(minutes) : qint64(1e9);
    return name + QStringLiteral(" in %1 min").arg(n);
}

void BreakController::willSleep()
{
    // Until woke clears this, ticks treat the user as away.
    m_sleptAt = now();
}

void BreakController::woke()
{
    const QDateTime moment = now();
    // A clock set back during sleep would give a negative span, which counts as none.
    const double slept = m_sleptAt ? std::max(0.0, secondsBetween(*m_sleptAt, moment)) : 0.0;
    m_sleptAt.reset();
    m_lastTick = moment;
    BreakClock clock = m_clock;
    clock.creditAway(slept, plan());
    setClock(clock);
    // Leaving the warning also cancels its countdown, so the recheck below can only concern a
    // rest.
    if (m_phase.is(State::Warning))
        waitForBreak(std::nullopt);
    // A rest whose end passed while asleep ends now.
    m_countdown->recheck();
}

void BreakController::saveStats()
{
    // Writes at once, without waiting for the minutely save, and starts that minute again.
    m_stats.save(m_defaults);
    m_savedAt = now();
}
