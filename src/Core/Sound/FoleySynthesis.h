#pragma once

#include "Core/Sound/FoleySound.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// Every interface sound computed sample by sample from its recipe: sine
// partials, decaying envelopes and noise from fixed starting states, so a
// sound comes out identical each time.
struct FoleySynthesis
{
    static constexpr int sampleRate = 44100;
    static constexpr double peak = 0.9;

    // One voice of a recipe: started at `start` seconds, evaluated with t in
    // seconds since its start, strictly in sample order (noise and filters
    // keep state between calls).
    struct Voice
    {
        double start = 0;
        std::function<double(double t)> value;
    };

    // 44.1 kHz mono samples of one sound.
    static std::vector<float> samples(FoleySound sound);

    // Sums the voices over `length` seconds, scales a peak above 0.9 down to
    // 0.9 and fades the last 5 ms out linearly.
    static std::vector<float> mix(double length, int rate, std::span<Voice> voices);

    static double bar(double t, double frequency);
    static double brass(double t, double frequency);
    static double bell(double t, double frequency);

    // The 64-bit xorshift noise source; each draw is in [-1, 1].
    struct Noise
    {
        std::uint64_t state = 0;
        double next();
    };
};
