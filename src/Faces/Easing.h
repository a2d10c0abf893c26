#pragma once

// Closed-form timing curves for the items' animations, so a frame is a
// function of the time since the change.
namespace Easing {

// A spring released at rest, as a share of the way to its target: 0 at the
// start, 1 at rest, above 1 while it overshoots. Damping below 1.
double spring(double seconds, double responseSeconds, double dampingFraction);
// Time after which the spring stays within 0.1 % of its target.
double springSettlingSeconds(double responseSeconds, double dampingFraction);
// The standard ease-in-out curve (cubic Bézier 0.42, 0, 0.58, 1) at a share
// of its duration.
double easeInOut(double fraction);

} // namespace Easing
