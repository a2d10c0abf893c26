#pragma once

#include <optional>

// Shader time that counts only while the backdrop plays, so a paused
// backdrop resumes where it stopped. Times are media-clock seconds.
struct BackdropClock
{
    double elapsed = 0;
    std::optional<double> started; // the start of the running stretch

    double time(double now) const { return elapsed + (started ? now - *started : 0.0); }
    void setPlaying(bool playing, double now);

    friend bool operator==(const BackdropClock &, const BackdropClock &) = default;
};
