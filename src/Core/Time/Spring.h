#pragma once

// A critically or under-damped spring released at rest, in closed form.
struct Spring
{
    double response = 0.5; // seconds per undamped oscillation
    double dampingFraction = 0.825;

    // How far from the start toward the target the spring is after the time:
    // 0 at the start, 1 at rest, above 1 while it overshoots.
    double progress(double seconds) const;
    // Time after which it stays within 0.1 % of the target.
    double settlingSeconds() const;

    friend bool operator==(const Spring &, const Spring &) = default;
};
