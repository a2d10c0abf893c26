#pragma once

#include <QList>

#include <optional>

// When each frame of the owl's animation ends, in hundredths of a second from
// the start of the loop, and which frame shows at a given time.
class OwlFrameTiming final
{
public:
    static constexpr int MissingDelayHundredths = 5;
    // A GIF's delay field holds at most this many hundredths.
    static constexpr int LongestDelayHundredths = 65535;

    OwlFrameTiming() = default; // no animation
    // Each frame's delay in seconds, none where the file gives none.
    explicit OwlFrameTiming(const QList<std::optional<double>> &delaySeconds);

    const QList<int> &ends() const { return m_ends; }
    bool isAnimated() const { return !m_ends.isEmpty(); }

    // The frame to show `seconds` into the loop, repeating forever; 0 without animation.
    int frameAt(double seconds) const;

private:
    QList<int> m_ends;
};
