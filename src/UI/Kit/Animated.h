#pragma once

#include "UI/Display/MotionClock.h"
#include "UI/Kit/AnimationCurve.h"

#include <algorithm>
#include <optional>
#include <vector>

// A value that moves to each new target along a curve. Runs add up: a new
// target set mid-flight starts its own run from the old target, so the value
// never jumps, and a change without a curve moves the target at once while
// earlier runs finish.
template<typename T>
class Animated final
{
public:
    explicit Animated(T value = T())
        : m_target(value)
    {}

    const T &target() const { return m_target; }

    void set(const T &value, MotionTime now, std::optional<AnimationCurve> curve = std::nullopt)
    {
        if (value == m_target)
            return;
        if (curve) {
            settle(now);
            m_runs.push_back({m_target - value, now, *curve});
        }
        m_target = value;
    }

    // Starts a run that brings the value from `away` off the target back to
    // it, leaving the target where it is.
    void nudge(const T &away, MotionTime now, const AnimationCurve &curve)
    {
        settle(now);
        m_runs.push_back({away, now, curve});
    }

    // Straight to the value, dropping every run.
    void jump(const T &value)
    {
        m_target = value;
        m_runs.clear();
    }

    T value(MotionTime now) const
    {
        T result = m_target;
        for (const Run &run : m_runs)
            result = result + run.offset * (1 - run.curve.progress(secondsBetween(run.start, now)));
        return result;
    }

    bool isMoving(MotionTime now) const
    {
        return std::any_of(m_runs.begin(), m_runs.end(), [now](const Run &run) {
            return secondsBetween(run.start, now) < run.curve.durationSeconds();
        });
    }

    // Forgets runs that have arrived.
    void settle(MotionTime now)
    {
        std::erase_if(m_runs, [now](const Run &run) {
            return secondsBetween(run.start, now) >= run.curve.durationSeconds();
        });
    }

private:
    struct Run
    {
        T offset;
        MotionTime start;
        AnimationCurve curve;
    };

    T m_target;
    std::vector<Run> m_runs;
};
