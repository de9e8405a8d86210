#pragma once

// Frequency responses of the simple filters the pedals are built from, evaluated on the unit
// circle from their difference equations, and a steady-state sine gain measured from a unit's
// output. The pedal tests compare the two.

#include <algorithm>
#include <complex>
#include <vector>

#include "support/Signals.h"

namespace rigforge::test
{
using Complex = std::complex<double>;

/** z⁻¹ at `hz` for `sampleRate`. */
inline Complex unitDelay (double hz, double sampleRate) { return std::polar (1.0, -2.0 * kPi * hz / sampleRate); }

/** y ← (1 − p)·x + p·y */
inline Complex onePoleLowPass (double pole, double hz, double sampleRate)
{
    return (1.0 - pole) / (1.0 - pole * unitDelay (hz, sampleRate));
}

/** y ← scale·(x − x₋₁) + pole·y */
inline Complex differencingHighPass (double scale, double pole, double hz, double sampleRate)
{
    const auto z1 = unitDelay (hz, sampleRate);
    return scale * (1.0 - z1) / (1.0 - pole * z1);
}

/** y ← (y + x − x₋₁)·h, the RC high-pass form. */
inline Complex rcHighPass (double h, double hz, double sampleRate) { return differencingHighPass (h, h, hz, sampleRate); }

/** Normalised biquad (a0 = 1). */
inline Complex biquad (double b0, double b1, double b2, double a1, double a2, double hz, double sampleRate)
{
    const auto z1 = unitDelay (hz, sampleRate);
    const auto z2 = z1 * z1;
    return (b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2);
}

template <typename Coefficients>
Complex biquad (const Coefficients& c, double hz, double sampleRate)
{
    return biquad (c.b0, c.b1, c.b2, c.a1, c.a2, hz, sampleRate);
}

/** The gain of `process (samples, n)` for a sine of `amplitude` at `hz`, measured after
    `settleSeconds` over a whole number of periods by correlation at that frequency. */
template <typename Process>
double measuredSineGain (Process&& process, double hz, double sampleRate, float amplitude, double settleSeconds = 0.5,
                         int blockSize = 256)
{
    const int periods = std::max (1, (int) std::ceil (0.1 * hz));
    const int measureLength = (int) std::lround (periods * sampleRate / hz);
    const int settleLength = (int) (settleSeconds * sampleRate);
    auto signal = sine (hz, sampleRate, settleLength + measureLength, amplitude);
    for (int start = 0; start < (int) signal.size(); start += blockSize)
        process (signal.data() + start, std::min (blockSize, (int) signal.size() - start));

    Complex sum = 0.0;
    for (int i = 0; i < measureLength; ++i)
        sum += (double) signal[(size_t) (settleLength + i)] * std::polar (1.0, -2.0 * kPi * hz * (settleLength + i) / sampleRate);
    return 2.0 * std::abs (sum) / measureLength / amplitude;
}
} // namespace rigforge::test
