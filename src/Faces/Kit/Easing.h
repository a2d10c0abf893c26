#pragma once

// Timing curves besides the spring, in closed form, so a frame is a
// function of the time since the change.
namespace Easing {

// The standard ease-in-out curve (cubic Bézier 0.42, 0, 0.58, 1) at a share
// of its duration.
double easeInOut(double fraction);
// Ease-in (0.42, 0, 1, 1) and ease-out (0, 0, 0.58, 1).
double easeIn(double fraction);
double easeOut(double fraction);
// Any cubic Bézier timing curve from (0, 0) to (1, 1).
double cubicBezier(double x1, double y1, double x2, double y2, double fraction);

} // namespace Easing
