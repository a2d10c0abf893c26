#pragma once

#include "Core/Look/Theme.h"
#include "UI/Display/MotionClock.h"
#include "UI/Kit/Animated.h"

#include <optional>

// Changes the palette through black: the veil rises over 2 s, the palette
// is swapped while all is black, and the veil lifts over 2 s. A new target
// mid-fade starts from the veil where it stands.
class FadingTheme final
{
public:
    static inline const AnimationCurve VeilCurve = AnimationCurve::easeInOut(2.0);
    static constexpr double SwapAfterSeconds = 2.0;

    void setTarget(const Theme &target, MotionTime now);
    // Swaps the palette once its wait is over; true when it did.
    bool advance(MotionTime now);

    const Theme &target() const { return m_target; }
    // The palette the content wears now: the target until a first one.
    const Theme &shown() const { return m_shown ? *m_shown : m_target; }
    double veil(MotionTime now) const { return m_veil.value(now); }
    bool isMoving(MotionTime now) const;
    std::optional<MotionTime> swapAt() const { return m_swapAt; }

private:
    Theme m_target;
    std::optional<Theme> m_shown;
    Animated<double> m_veil;
    std::optional<MotionTime> m_swapAt;
};
