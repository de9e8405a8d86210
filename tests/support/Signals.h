/*
 * Builds test signals as float vectors and measures level, distortion and decibels. The noise and
 * plucked-string generators take a seed, so the same arguments always give the same samples.
 */
#pragma once

// Test signals: sines, impulses, noise and plucked strings, and their measurements.

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace rigforge::test
{
inline constexpr double kPi = 3.14159265358979323846;

inline std::vector<float> sine (double frequency, double sampleRate, int length, float amplitude = 1.0f, double phase = 0.0)
{
    std::vector<float> samples ((size_t) length);
    // Sample i is amplitude times sin(2π·frequency·i/sampleRate + phase).
    for (int i = 0; i < length; ++i)
        samples[(size_t) i] = amplitude * (float) std::sin (2.0 * kPi * frequency * i / sampleRate + phase);
    return samples;
}

inline std::vector<float> impulse (int length, int position = 0, float height = 1.0f)
{
    std::vector<float> samples ((size_t) length, 0.0f);
    // position must lie below length, since it indexes the vector directly.
    samples[(size_t) position] = height;
    return samples;
}

inline std::vector<float> whiteNoise (int length, unsigned seed, float amplitude = 1.0f)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-amplitude, amplitude);
    std::vector<float> samples ((size_t) length);
    for (auto& sample : samples)
        sample = distribution (generator);
    return samples;
}

/** A plucked string: decaying harmonics with slight inharmonicity, plus a little noise. */
inline std::vector<float> pluckedString (double fundamental, double sampleRate, int length, unsigned seed = 1,
                                         int harmonics = 12, double inharmonicity = 0.0001, float noise = 0.002f)
{
    std::vector<float> samples ((size_t) length, 0.0f);
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> phases (0.0, 2.0 * kPi);
    std::normal_distribution<float> hiss (0.0f, noise);
    for (int h = 1; h <= harmonics; ++h)
    {
        // Partials are stretched by sqrt(1 + inharmonicity·h²): at 110 Hz the 12th lands near
        // 1329.5 Hz instead of 1320 Hz.
        const double frequency = h * fundamental * std::sqrt (1.0 + inharmonicity * h * h);
        // Partials at or above 0.45 of the sample rate would approach Nyquist; because frequency
        // only rises with h, break skips every higher one too.
        if (frequency >= sampleRate * 0.45)
            break;
        const double amplitude = 0.5 / h;
        // Decay is per second: the fundamental decays at 2.1 per second, so it falls to about 0.12
        // of its start after one second.
        const double decay = 1.5 + 0.6 * h; // higher partials die sooner
        const double phase = phases (generator);
        for (int i = 0; i < length; ++i)
        {
            const double t = i / sampleRate;
            samples[(size_t) i] += (float) (amplitude * std::exp (-decay * t) * std::sin (2.0 * kPi * frequency * t + phase));
        }
    }
    // The hiss uses the same generator after the phases, so one seed fixes both.
    for (auto& sample : samples)
        sample += hiss (generator);
    return samples;
}

inline float peakOf (const float* samples, int length)
{
    float peak = 0.0f;
    for (int i = 0; i < length; ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}

inline double rmsOf (const float* samples, int length)
{
    double sum = 0.0;
    for (int i = 0; i < length; ++i)
        sum += (double) samples[i] * samples[i];
    // An empty range gives 0 rather than dividing by zero.
    return length > 0 ? std::sqrt (sum / length) : 0.0;
}

/** Total harmonic distortion (harmonics 2 to 20 over the fundamental) of `length` samples from
    `start`. The window must hold whole cycles of `frequency`, so that each harmonic lies on a bin
    of its DFT with no leakage. */
template <typename Sample>
double harmonicDistortion (const std::vector<Sample>& x, size_t start, size_t length, double frequency, double sampleRate)
{
    auto binMagnitude = [&] (int harmonic) {
        std::complex<double> sum;
        // Each bin is a single DFT term at the harmonic's frequency; 1 kHz at 48 kHz needs a
        // window of a multiple of 48 samples.
        const double w = -2.0 * kPi * frequency * harmonic / sampleRate;
        for (size_t n = 0; n < length; ++n)
            sum += (double) x[start + n] * std::polar (1.0, w * (double) n);
        return std::abs (sum);
    };
    double harmonicsSquared = 0.0;
    for (int h = 2; h <= 20; ++h)
        harmonicsSquared += std::pow (binMagnitude (h), 2);
    // The root of the summed squared harmonic magnitudes is divided by the fundamental's
    // magnitude.
    return std::sqrt (harmonicsSquared) / binMagnitude (1);
}

// A gain of 0.5 gives about -6.02 dB, and a gain of 0 gives minus infinity.
inline double toDb (double gain) { return 20.0 * std::log10 (gain); }
} // namespace rigforge::test
