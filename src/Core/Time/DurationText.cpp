/*
 * Cuts a span down to whole minutes and words it by size, counting a value that is not finite as
 * 0.
 */
#include "Core/Time/DurationText.h"

#include <algorithm>
#include <cmath>

QString DurationText::compact(double seconds)
{
    // Out-of-range spans would make the conversion undefined.
    const double clamped = std::isfinite(seconds) ? std::clamp(seconds, -1e15, 1e15) : 0;
    const qint64 minutes = qint64(clamped / 60);
    if (minutes < 60)
        return QStringLiteral("%1 m").arg(minutes);
    if (minutes < 1440)
        return QStringLiteral("%1 h %2 m").arg(minutes / 60).arg(minutes % 60);
    // 183600 s is 3060 minutes: 2 d, then 180 / 60 = 3 h.
    return QStringLiteral("%1 d %2 h").arg(minutes / 1440).arg(minutes % 1440 / 60);
}
