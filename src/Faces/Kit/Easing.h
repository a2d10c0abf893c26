#pragma once

// Timing curves besides the spring, in closed form, so a frame is a
// function of the time since the change.
namespace Easing {

// The standard ease-in-out curve (cubic Bézier 0.42, 0, 0.58, 1) at a share
// of its duration.
double easeInOut(double fraction);

} // namespace Easing
