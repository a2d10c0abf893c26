/*
 * Turns frame delays into running end times and finds the frame for a moment by binary search.
 * Delays of 0.1 s, none and 0.2 s give ends of 10, 15 and 35.
 */
#include "Core/Owl/OwlFrameTiming.h"

#include <algorithm>
#include <cmath>

static int lengthHundredths(const std::optional<double> &delaySeconds)
{
    if (!delaySeconds || !std::isfinite(*delaySeconds))
        return OwlFrameTiming::MissingDelayHundredths;
    // Halves round away from zero; a zero delay still shows for one hundredth.
    const double rounded = std::round(*delaySeconds * 100);
    return int(std::clamp(rounded, 1.0, double(OwlFrameTiming::LongestDelayHundredths)));
}

OwlFrameTiming::OwlFrameTiming(const QList<std::optional<double>> &delaySeconds)
{
    m_ends.reserve(delaySeconds.size());
    int end = 0;
    for (const std::optional<double> &delay : delaySeconds) {
        end += lengthHundredths(delay);
        m_ends.append(end);
    }
}

int OwlFrameTiming::frameAt(double seconds) const
{
    if (m_ends.isEmpty() || !std::isfinite(seconds))
        return 0;
    // Never zero, since a frame lasts at least one hundredth.
    const qint64 total = m_ends.last();
    qint64 position = qint64(std::floor(seconds * 100)) % total;
    // The remainder of a negative time is negative; this wraps it into the loop.
    if (position < 0)
        position += total;
    // A frame's end belongs to the next one: with ends 10 and 15, position 10 shows frame 1.
    const auto after = std::upper_bound(m_ends.begin(), m_ends.end(), position);
    return int(after - m_ends.begin());
}
