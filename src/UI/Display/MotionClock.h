#pragma once

#include <chrono>
#include <functional>

// The monotonic time that animations run on, injected so that tests step it.
using MotionTime = std::chrono::steady_clock::time_point;
using MotionClock = std::function<MotionTime()>;

inline MotionClock steadyMotionClock()
{
    return [] { return std::chrono::steady_clock::now(); };
}

inline double secondsBetween(MotionTime from, MotionTime to)
{
    return std::chrono::duration<double>(to - from).count();
}
