#pragma once

// Reference filter maths for the effect tests: the audio-cookbook biquads written out from their
// textbook definitions, their complex responses, and a sine measurement of a unit's gain.

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

#include "support/Signals.h"

namespace rigforge::test
{
using Complex = std::complex<double>;

/** b0..b2, a0..a2 as the cookbook writes them (not normalised). */
struct ReferenceBiquad
{
    double b0, b1, b2, a0, a1, a2;

    Complex at (double frequency, double sampleRate) const
    {
        const Complex z1 = std::polar (1.0, -2.0 * kPi * frequency / sampleRate);
        return (b0 + b1 * z1 + b2 * z1 * z1) / (a0 + a1 * z1 + a2 * z1 * z1);
    }

    double magnitudeDb (double frequency, double sampleRate) const { return toDb (std::abs (at (frequency, sampleRate))); }
};

inline double cookbookA (double gainDb) { return std::pow (10.0, gainDb / 40.0); }
inline double cookbookW (double f0, double fs) { return 2.0 * kPi * f0 / fs; }
/** The bandwidth term for a given Q. */
inline double alphaForQ (double w, double q) { return std::sin (w) / (2.0 * q); }
/** The shelf term for a shelf slope S. */
inline double alphaForSlope (double w, double A, double slope)
{
    return std::sin (w) / 2.0 * std::sqrt ((A + 1.0 / A) * (1.0 / slope - 1.0) + 2.0);
}

inline ReferenceBiquad cookbookPeaking (double fs, double f0, double gainDb, double alpha)
{
    const double A = cookbookA (gainDb), w = cookbookW (f0, fs), c = std::cos (w);
    return { 1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A };
}

inline ReferenceBiquad cookbookLowShelf (double fs, double f0, double gainDb, double alpha)
{
    const double A = cookbookA (gainDb), w = cookbookW (f0, fs), c = std::cos (w), s = 2 * std::sqrt (A) * alpha;
    return { A * ((A + 1) - (A - 1) * c + s), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - s),
             (A + 1) + (A - 1) * c + s,       -2 * ((A - 1) + (A + 1) * c),    (A + 1) + (A - 1) * c - s };
}

inline ReferenceBiquad cookbookHighShelf (double fs, double f0, double gainDb, double alpha)
{
    const double A = cookbookA (gainDb), w = cookbookW (f0, fs), c = std::cos (w), s = 2 * std::sqrt (A) * alpha;
    return { A * ((A + 1) + (A - 1) * c + s), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - s),
             (A + 1) - (A - 1) * c + s,       2 * ((A - 1) - (A + 1) * c),      (A + 1) - (A - 1) * c - s };
}

/** Magnitude of a second-order Butterworth made by the bilinear transform (cut-off prewarped). */
inline double butterworthMagnitude (double frequency, double cutoff, double fs, bool highPass)
{
    const double ratio = std::tan (kPi * frequency / fs) / std::tan (kPi * cutoff / fs);
    const double r4 = std::pow (ratio, 4.0);
    return std::sqrt (highPass ? r4 / (1.0 + r4) : 1.0 / (1.0 + r4));
}

/** Response of y = (1 − p)·x + p·y₋₁. */
inline Complex onePoleLowPass (double pole, double frequency, double fs)
{
    return (1.0 - pole) / (1.0 - pole * std::polar (1.0, -2.0 * kPi * frequency / fs));
}

/** Amplitude and phase of the `frequency` component of `y` over [start, start + count). */
inline Complex sineComponent (const std::vector<float>& y, double frequency, double fs, int start, int count)
{
    Complex sum = 0.0;
    for (int n = start; n < start + count; ++n)
        sum += (double) y[(size_t) n] * std::polar (1.0, -2.0 * kPi * frequency * n / fs);
    return sum * (2.0 / count);
}

/** Runs a sine of `frequency` (integer Hz) through `process` in blocks; after half a second of
    settling, returns the gain measured over one second, as a complex number (magnitude and phase). */
inline Complex measureResponse (const std::function<void (float*, int)>& process, double frequency, double fs,
                                float amplitude = 0.25f, int blockSize = 256)
{
    const int settle = (int) fs / 2, measure = (int) fs;
    auto signal = sine (frequency, fs, settle + measure, amplitude);
    const auto input = signal;
    for (int start = 0; start < (int) signal.size(); start += blockSize)
        process (signal.data() + start, std::min (blockSize, (int) signal.size() - start));
    return sineComponent (signal, frequency, fs, settle, measure) / sineComponent (input, frequency, fs, settle, measure);
}

inline double measureGainDb (const std::function<void (float*, int)>& process, double frequency, double fs,
                             float amplitude = 0.25f)
{
    return toDb (std::abs (measureResponse (process, frequency, fs, amplitude)));
}
} // namespace rigforge::test
