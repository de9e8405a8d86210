#pragma once

// A second-order filter in direct form I with double-precision coefficients and memories, and the
// audio-cookbook designs (peaking, shelves, high- and low-pass) that the back-of-board units use.

#include <juce_dsp/juce_dsp.h>

namespace rigforge
{
class CookbookBiquad
{
public:
    /** Normalised coefficients (a0 = 1). The defaults pass the signal unchanged. */
    struct Coefficients
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

        /** Writes these coefficients into a JUCE filter's existing second-order set, in place,
            so that the audio thread can change a JUCE filter without allocating. */
        void assignTo (juce::dsp::IIR::Coefficients<float>& target) const noexcept;
    };

    /** Design frequencies are kept below this fraction of the sample rate: above Nyquist the
        cookbook formulas give unstable filters. */
    static constexpr double kMaxDesignFraction = 0.45;

    /** 2π·f/fs, with f limited to below Nyquist. */
    static double omega (double frequency, double sampleRate) noexcept;

    /** Peaking filter with amplitude A (= 10^(dB/40)) and bandwidth term α. */
    static Coefficients peaking (double omega, double amplitude, double alpha) noexcept;
    /** Low shelf with amplitude A and slope term β (= 2·√A·α). */
    static Coefficients lowShelf (double omega, double amplitude, double beta) noexcept;
    /** High shelf with amplitude A and slope term β (= 2·√A·α). */
    static Coefficients highShelf (double omega, double amplitude, double beta) noexcept;
    static Coefficients highPass (double omega, double alpha) noexcept;
    static Coefficients lowPass (double omega, double alpha) noexcept;

    void setCoefficients (const Coefficients& newCoefficients) noexcept { c = newCoefficients; }
    const Coefficients& coefficients() const noexcept { return c; }

    void reset() noexcept { x1 = x2 = y1 = y2 = 0.0; }

    float processSample (float input) noexcept
    {
        const double x = input;
        const double y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return (float) y;
    }

    void process (float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = processSample (samples[i]);
    }

private:
    Coefficients c;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};
} // namespace rigforge
