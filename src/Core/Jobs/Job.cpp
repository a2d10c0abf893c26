/*
 * Builds the words shown and logged for a job from its state, times and names. Nothing is cached;
 * running times depend on the moment passed in.
 */
#include "Core/Jobs/Job.h"

#include "Core/LogText.h"

#include <cmath>

QString Job::stateText() const
{
    const bool battery = id == QLatin1String("battery");
    switch (state) {
    case State::Running:
        return battery ? QStringLiteral("Charging") : QStringLiteral("Running");
    case State::NeedsYou:
        return QStringLiteral("Needs you");
    case State::Done:
        return battery ? QStringLiteral("Charged") : QStringLiteral("Done");
    case State::Failed:
        return QStringLiteral("Failed");
    case State::Finished:
        return QStringLiteral("Finished");
    }
    return {};
}

std::optional<QString> Job::timeText(const QDateTime &now) const
{
    if (!isFinished())
        return elapsedText(started.msecsTo(now) / 1000.0);
    // A missing end or a span under a second gives no text: 999 ms shows nothing, 1000 ms shows
    // "took 1s".
    if (ended && started.msecsTo(*ended) >= 1000)
        return QStringLiteral("took ") + elapsedText(started.msecsTo(*ended) / 1000.0);
    return std::nullopt;
}

QString elapsedText(double seconds)
{
    // Also keeps NaN and absurd spans from overflowing the integer below.
    constexpr double longest = 1e15;
    // NaN and negative spans fail the comparison and become 0; fractions are cut, so 59.9 reads
    // "59s".
    const qint64 whole = seconds > 0 ? qint64(std::trunc(std::min(seconds, longest))) : 0;
    if (whole < 60)
        return QString::number(whole) + QLatin1Char('s');
    if (whole < 3600)
        return QStringLiteral("%1m %2s").arg(whole / 60).arg(whole % 60);
    // 3900 seconds give 1 hour and 300 / 60 = 5 minutes, padded to "1h 05m".
    return QStringLiteral("%1h %2m")
        .arg(whole / 3600)
        .arg(whole % 3600 / 60, 2, 10, QLatin1Char('0'));
}

QString Job::logName() const
{
    return logQuoted(title.isEmpty() ? id : title);
}
