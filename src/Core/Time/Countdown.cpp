/*
 * Turns the span between two moments into a single count, with minutes rounded up, hours rounded
 * down and days taken from calendar dates.
 */
#include "Core/Time/Countdown.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

Countdown Countdown::left(const QDateTime &target, const QDateTime &now)
{
    if (!target.isValid() || !now.isValid())
        return {};
    const qint64 ms = now.msecsTo(target);
    if (ms <= 0)
        return {};
    // 61 s left gives (61000 + 59999) / 60000 = 2 minutes.
    if (ms < 3600 * 1000LL)
        return {Unit::Minutes, int((ms + 60000 - 1) / 60000)};
    if (ms < 86400 * 1000LL)
        return {Unit::Hours, int(ms / (3600 * 1000LL))};
    const qint64 days = now.date().daysTo(target.toTimeZone(now.timeZone()).date());
    return {Unit::Days, int(std::clamp<qint64>(days, 1, 1'000'000'000))};
}
