/*
 * Derives what a timer shows from two values: the seconds banked before the last start and the
 * moment of that start. elapsed() joins them, and the display text, the finish test and the
 * pomodoro phase build on its result. Pomodoro time is found by walking the list from phases(),
 * which repeats without end. encoded() and decoded() carry the run to and from JSON, and decoded()
 * checks the types and ranges before it builds a run.
 */
#include "Core/Timers/TimerRun.h"

#include "Core/Settings/Defaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

// Stored dates count from 2001-01-01 UTC; converted here and nowhere else.
static constexpr qint64 s_referenceOffsetMs = 978307200LL * 1000;
static const QString s_dot = QStringLiteral(" \u00B7 ");

QString rawValue(TimerRun::Mode mode)
{
    switch (mode) {
    case TimerRun::Mode::Timer:
        return QStringLiteral("timer");
    case TimerRun::Mode::Stopwatch:
        return QStringLiteral("stopwatch");
    case TimerRun::Mode::Pomodoro:
        return QStringLiteral("pomodoro");
    }
    return {};
}

// Searches through rawValue(), so both directions share one set of names; a new mode must also
// join this list to be decodable.
std::optional<TimerRun::Mode> timerMode(const QString &raw)
{
    for (TimerRun::Mode mode :
         {TimerRun::Mode::Timer, TimerRun::Mode::Stopwatch, TimerRun::Mode::Pomodoro}) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

// With the default lengths this is 1500 s of focus and 300 s of break three times, then 1500 s and
// 900 s, so cycle() gives 7800 s.
QList<TimerRun::Pomodoro::Step> TimerRun::Pomodoro::phases() const
{
    QList<Step> steps;
    for (int round = 1; round <= 4; ++round) {
        steps.append({true, round, focus * 60.0});
        steps.append({false, round, (round == 4 ? longRest : rest) * 60.0});
    }
    return steps;
}

double TimerRun::Pomodoro::cycle() const
{
    double sum = 0;
    for (const Step &step : phases())
        sum += step.length;
    return sum;
}

TimerRun::Pomodoro TimerRun::Pomodoro::saved(const Defaults &defaults)
{
    const auto read = [&defaults](const QString &key, int fallback) {
        // A key with no stored integer counts as 0 and so takes the same fallback as a value below
        // 1.
        const qint64 value = defaults.storedInteger(key).value_or(0);
        // Beyond a day a length means nothing; keep the arithmetic sane.
        return value < 1 ? fallback : int(qMin<qint64>(value, 24 * 60));
    };
    return {read(FocusKey, 25), read(BreakKey, 5), read(LongBreakKey, 15)};
}

double TimerRun::elapsed(const QDateTime &at) const
{
    // The difference is signed: a moment before since lowers the total, which is why callers clamp
    // where a negative time would matter.
    double total = banked;
    if (since)
        total += since->msecsTo(at) / 1000.0;
    return total;
}

void TimerRun::start(const QDateTime &at)
{
    // Starting a running timer must keep the old moment, or the seconds counted since then would
    // be lost.
    if (!since)
        since = at;
}

bool TimerRun::isFinished(const QDateTime &at) const
{
    // Without the reset test a run of 0 minutes, which decoded() accepts, would be finished before
    // it was started.
    return mode == Mode::Timer && !isReset() && elapsed(at) >= minutes * 60.0;
}

std::optional<QDateTime> TimerRun::end() const
{
    if (mode != Mode::Timer || !since)
        return std::nullopt;
    // Only the part not yet banked lies ahead: 5 minutes with 120 s banked ends 180 s after since.
    return since->addMSecs(qint64(std::llround((minutes * 60.0 - banked) * 1000.0)));
}

QString TimerRun::clock(double x, bool roundUp)
{
    if (!std::isfinite(x))
        x = 0;
    // The millisecond of slack absorbs small timing errors: rounding up, 299.0004 shows 4:59 and
    // not 5:00; rounding down, 59.9995 shows 1:00.
    const double rounded = roundUp ? std::ceil(x - 0.001) : std::floor(x + 0.001);
    // Bounded before the cast, because converting a double outside the integer's range is
    // undefined.
    const qint64 s = qint64(qBound(-1e12, rounded, 1e12));
    if (s >= 3600)
        return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
    const qint64 m = qMax<qint64>(s, 0);
    return QString::asprintf("%lld:%02lld", m / 60, m % 60);
}

// Folds the time into one cycle, then takes off whole steps until the rest fits. With the default
// plan 9000 s leaves 1200 s, which is focus in round 1 with 300 s remaining.
TimerRun::Phase TimerRun::pomodoro(double x, const Pomodoro &plan)
{
    const QList<Pomodoro::Step> steps = plan.phases();
    const double cycle = plan.cycle();
    double e = std::isnan(x) ? 0 : std::fmod(qMax(x, 0.0), cycle);
    // fmod of infinity is NaN, so an infinite time ends up at the start of the cycle.
    if (!std::isfinite(e))
        e = 0;
    for (const Pomodoro::Step &step : steps) {
        // Strictly less, so the exact boundary belongs to the next phase: 1500 s is already the
        // first break, 0 s in.
        if (e < step.length)
            return {step.focus, step.round, e, step.length - e};
        e -= step.length;
    }
    return {true, 1, 0, steps.first().length};
}

// Lists the next phase changes after x, running on into later cycles until count is reached. With
// the default plan x = 1400 gives a break in 100 s, then focus in 400 s. The step lengths must be
// positive, or the loop would find no boundary after x.
QList<TimerRun::Change> TimerRun::pomodoroChanges(double x, int count, const Pomodoro &plan)
{
    QList<Change> changes;
    if (count < 1 || !std::isfinite(x))
        return changes;
    const QList<Pomodoro::Step> steps = plan.phases();
    const double cycle = plan.cycle();
    double base = std::floor(x / cycle) * cycle;
    while (changes.size() < count) {
        double boundary = base;
        for (int i = 0; i < steps.size() && changes.size() < count; ++i) {
            boundary += steps[i].length;
            // A change falling exactly at x is left out, so asking again at a boundary yields the
            // following one.
            if (boundary > x)
                changes.append({boundary - x, steps[(i + 1) % steps.size()].focus});
        }
        base += cycle;
    }
    return changes;
}

QString TimerRun::time(const QDateTime &at, const Pomodoro &plan) const
{
    const double e = elapsed(at);
    switch (mode) {
    case Mode::Timer:
        // Remaining time rounds up, so the full length shows at the start and 0:00 only at the
        // end; the stopwatch rounds down to seconds completed.
        return clock(qMax(minutes * 60.0 - e, 0.0), true);
    case Mode::Stopwatch:
        return clock(e, false);
    case Mode::Pomodoro:
        return clock(pomodoro(e, plan).remaining, true);
    }
    return {};
}

QString TimerRun::label(const QDateTime &at, const Pomodoro &plan) const
{
    switch (mode) {
    case Mode::Timer:
        // Tested before the pause, because a run paused after its length was used up still counts
        // as finished.
        if (isFinished(at))
            return QStringLiteral("Time's up");
        if (isPaused())
            return QStringLiteral("Paused");
        return QStringLiteral("%1 min timer").arg(minutes);
    case Mode::Stopwatch:
        return isPaused() ? QStringLiteral("Paused") : QStringLiteral("Stopwatch");
    case Mode::Pomodoro: {
        const Phase p = pomodoro(elapsed(at), plan);
        const QString name = p.focus        ? QStringLiteral("Focus")
                             : p.round == 4 ? QStringLiteral("Long break")
                                            : QStringLiteral("Break");
        QString text = name + s_dot + QStringLiteral("round %1 of 4").arg(p.round);
        if (isPaused())
            text += s_dot + QStringLiteral("paused");
        return text;
    }
    }
    return {};
}

bool TimerRun::shouts(const QDateTime &at, const Pomodoro &plan) const
{
    switch (mode) {
    case Mode::Timer:
        return isFinished(at);
    case Mode::Stopwatch:
        return false;
    case Mode::Pomodoro: {
        if (!isRunning())
            return false;
        const double e = elapsed(at);
        // True for the first ten seconds of a phase, except the very first one: 1505 s is 5 s into
        // a break and shouts, 5 s does not.
        return e >= 10 && pomodoro(e, plan).elapsed < 10;
    }
    }
    return false;
}

// Keeps the phase, the round and the time spent in the phase, and rebuilds banked for the new
// lengths. Going from 25 to 50 minutes of focus at 1600 s, the run is 100 s into the first break;
// that break now begins at 3000 s, so banked becomes 3100. Completed cycles are dropped.
void TimerRun::replan(const Pomodoro &from, const Pomodoro &to, const QDateTime &at)
{
    if (mode != Mode::Pomodoro || isReset() || from == to)
        return;
    const Phase p = pomodoro(elapsed(at), from);
    double start = 0;
    for (const Pomodoro::Step &step : to.phases()) {
        if (step.focus == p.focus && step.round == p.round) {
            // Stopping one second short of the new length keeps a shortened phase from spilling
            // over into the next.
            banked = start + qMin(step.length - 1, p.elapsed);
            break;
        }
        start += step.length;
    }
    // banked now covers everything up to this moment, so leaving the old since would count the
    // current stretch twice.
    if (since)
        since = at;
}

QByteArray TimerRun::encoded() const
{
    QJsonObject object{{QStringLiteral("mode"), rawValue(mode)},
                       {QStringLiteral("minutes"), minutes},
                       {QStringLiteral("banked"), banked}};
    // Left out unless running; decoded() reads a missing or null value as not running.
    if (since)
        object.insert(QStringLiteral("since"),
                      (since->toMSecsSinceEpoch() - s_referenceOffsetMs) / 1000.0);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<TimerRun> TimerRun::decoded(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue mode = object.value(QStringLiteral("mode"));
    const QJsonValue minutes = object.value(QStringLiteral("minutes"));
    const QJsonValue banked = object.value(QStringLiteral("banked"));
    const QJsonValue since = object.value(QStringLiteral("since"));
    if (!mode.isString() || !minutes.isDouble() || !banked.isDouble())
        return std::nullopt;
    const double wholeMinutes = minutes.toDouble();
    // A countdown length must be a whole number a clock can show.
    if (wholeMinutes != std::floor(wholeMinutes) || wholeMinutes < 0 || wholeMinutes > 100000)
        return std::nullopt;
    if (!std::isfinite(banked.toDouble()))
        return std::nullopt;
    TimerRun run;
    const std::optional<Mode> parsed = timerMode(mode.toString());
    if (!parsed)
        return std::nullopt;
    run.mode = *parsed;
    run.minutes = int(wholeMinutes);
    run.banked = banked.toDouble();
    if (!since.isUndefined() && !since.isNull()) {
        // The limit keeps the milliseconds near 1e14, far inside qint64, so neither the rounding
        // nor the added offset can overflow.
        if (!since.isDouble() || !std::isfinite(since.toDouble())
            || std::abs(since.toDouble()) > 1e11)
            return std::nullopt;
        run.since = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(since.toDouble() * 1000))
                                                       + s_referenceOffsetMs,
                                                   Qt::UTC);
    }
    return run;
}
