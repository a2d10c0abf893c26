/*
 * Computes interface sounds as arithmetic on time. A recipe lists voices with their start times,
 * mix() adds them into one buffer, limits the peak and fades the end, and samples() joins the two
 * with the length from the sound table. Noise and filter state lives inside the voice closures, so
 * each call to samples() builds fresh voices.
 */
#include "Core/Sound/FoleySynthesis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double s_twoPi = 2 * std::numbers::pi;

double sine(double frequency, double t)
{
    return std::sin(s_twoPi * frequency * t);
}

// Partials must stay below half the sample rate, 22,050 Hz, or they fold back as wrong tones; the
// highest here is 5.4 * 1975.5, about 10,668 Hz.
std::vector<FoleySynthesis::Voice> recipe(FoleySound sound)
{
    using S = FoleySynthesis;
    switch (sound) {
    case FoleySound::done:
        return {{0, [](double t) { return S::bar(t, 392); }},
                {0.11, [](double t) { return S::bar(t, 523.25); }}};
    case FoleySound::needsYou:
        return {{0, [](double t) { return S::brass(t, 880); }},
                {0.17, [](double t) { return S::brass(t, 1046.5); }}};
    case FoleySound::clear:
        return {{0, [](double t) { return S::bell(t, 1318.5); }},
                {0.07, [](double t) { return S::bell(t, 1975.5); }}};
    case FoleySound::failed:
        return {{0, [noise = S::Noise{0xdaa66d2c7ddf743fULL}](double t) mutable {
                     // As fall decays from 1 to 0 the tone slides down toward 90 Hz, while the
                     // noise burst dies about eight times faster than the tone.
                     const double fall = std::exp(-30 * t);
                     return 0.9 * std::exp(-11 * t)
                                * std::sin(s_twoPi * (90 + 90 * fall) * t - 3 * fall)
                            + 0.25 * std::exp(-90 * t) * noise.next();
                 }}};
    case FoleySound::tick:
        return {{0, [noise = S::Noise{0x538454127b096493ULL}](double t) mutable {
                     return 0.5 * std::exp(-160 * t) * sine(2300, t)
                            + 0.6 * std::exp(-700 * t) * noise.next();
                 }}};
    case FoleySound::swipe:
        return {{0, [noise = S::Noise{0xcc623af8783354e7ULL}, y = 0.0](double t) mutable {
                     // A one-pole low-pass: y moves a quarter of the way to each draw, so from 0 a
                     // draw of 0.8 gives 0.2. The half sine below spans 0.22 s, the sound's length
                     // in the table; the two must change together.
                     y += 0.25 * (noise.next() - y);
                     return 1.6 * y * std::sin(std::numbers::pi * std::min(1.0, t / 0.22));
                 }}};
    case FoleySound::eyeBreak:
        return {{0, [](double t) {
                     struct Partial
                     {
                         double ratio;
                         double amplitude;
                     };
                     static constexpr Partial partials[] = {{1, 1},
                                                            {2.76, 0.5},
                                                            {5.4, 0.25},
                                                            {8.93, 0.12}};
                     double sum = 0;
                     for (const Partial &p : partials) {
                         const double f = 220 * p.ratio;
                         // Each partial is a pair 0.8 Hz apart, so it beats slowly.
                         sum += 0.5 * p.amplitude * (sine(f, t) + sine(f + 0.8, t))
                                * std::exp(-(0.6 + 0.12 * p.ratio) * t);
                     }
                     return 0.8 * std::min(1.0, t / 0.02) * sum;
                 }}};
    }
    return {};
}

} // namespace

double FoleySynthesis::Noise::next()
{
    // Xorshift never leaves a zero state, so the seed must be nonzero.
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The remainder 0...2000000 maps to -1...1: 1500000 gives 0.5.
    return double(state % 2000001) / 1000000 - 1;
}

double FoleySynthesis::bar(double t, double f)
{
    // The 3 ms ramp starts the voice from zero, which avoids a click; higher partials decay
    // faster, so the tone mellows as it rings.
    return 0.6 * std::min(1.0, t / 0.003)
           * (std::exp(-3.2 * t) * sine(f, t) + 0.3 * std::exp(-14 * t) * sine(4 * f, t)
              + 0.08 * std::exp(-40 * t) * sine(10 * f, t));
}

double FoleySynthesis::brass(double t, double f)
{
    double harmonics = 0;
    for (int k = 1; k <= 5; ++k)
        harmonics += sine(k * f, t) / (k * k);
    return 0.45 * std::exp(-6 * t) * std::min(1.0, t / 0.006) * harmonics;
}

double FoleySynthesis::bell(double t, double f)
{
    return 0.5 * std::min(1.0, t / 0.002)
           * (std::exp(-6 * t) * sine(f, t) + 0.35 * std::exp(-11 * t) * sine(2.76 * f, t)
              + 0.15 * std::exp(-18 * t) * sine(5.4 * f, t));
}

std::vector<float> FoleySynthesis::mix(double length, int rate, std::span<Voice> voices)
{
    // Truncated, not rounded: 1.4 s gives 61,739 samples.
    const auto count = static_cast<std::size_t>(std::max(0.0, length * rate));
    std::vector<double> sum(count, 0.0);
    for (Voice &voice : voices) {
        // A voice with a negative start enters part-way: with -0.1 its first sample is evaluated
        // at t = 0.1.
        const auto first = static_cast<std::size_t>(std::max(0.0, voice.start * rate));
        for (std::size_t i = first; i < count; ++i)
            sum[i] += voice.value(double(i) / rate - voice.start);
    }

    double loudest = 0;
    for (double s : sum)
        loudest = std::max(loudest, std::abs(s));
    if (count == 0)
        loudest = 1;
    // Only scales down: a loudest value of 1.2 gives 0.75, while quieter sounds keep their level.
    const double g = loudest > peak ? peak / loudest : 1;

    const auto fade = static_cast<std::size_t>(rate * 0.005);
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        // At 44.1 kHz the fade is 220 samples, so the last sample keeps 1/220 of its level.
        const double ramp = fade > 0 ? std::min(1.0, double(count - i) / double(fade)) : 1.0;
        out[i] = static_cast<float>(sum[i] * g * ramp);
    }
    return out;
}

std::vector<float> FoleySynthesis::samples(FoleySound sound)
{
    std::vector<Voice> voices = recipe(sound);
    return mix(lengthSeconds(sound), sampleRate, voices);
}
