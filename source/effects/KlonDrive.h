#pragma once

// The Klon-style overdrive: a clean 6 kHz low-passed path beside a high-passed, clipped and
// treble-shelved path, mixed in shares set by the gain knob, then a 35 Hz DC blocker; at twice
// the host rate.

#include "effects/DriveBiquad.h"
#include "effects/DriveOversampler.h"

namespace rigforge
{
class KlonDrive
{
public:
    /** `klon_gain`, `klon_treble` and `klon_output`, each clamped to 0..1. */
    struct Settings
    {
        float gain = 0.3f;
        float treble = 0.5f;
        float output = 0.5f;
    };

    /** The gain knob's drive into the clipper and the shares of the two paths. */
    struct Blend
    {
        float drive, cleanShare, clippedShare;
        static Blend forGain (float gain) noexcept;
    };

    void prepare (double hostSampleRate, int capacity);
    void reset() noexcept;

    /** Processes a block at the host rate, in place, through the oversampler. */
    void process (float* samples, int numSamples, const Settings& settings) noexcept;

    /** The pedal's own chain on samples that are already at twice the host rate. */
    void processOversampled (float* samples, int numSamples, const Settings& settings) noexcept;

    /** The clipper: U ÷ (|U| + 1) for U ≥ 0, tanh(0.9·U) below. */
    static float clip (float u) noexcept;
    /** `clip` over a block, in place, with a tanh that vectorises (within 4e-7 of `clip`). */
    static void clipBlock (float* samples, int numSamples) noexcept;
    /** The 1200 Hz high shelf, −5 to +5 dB over the treble knob, at `sampleRate`. */
    static DriveBiquad::Coefficients trebleCoefficients (float treble, double sampleRate) noexcept;

    double oversampledRate() const noexcept { return rate; }
    const DriveBiquad::Coefficients& treble() const noexcept { return trebleShelf.coefficients(); }

private:
    void followTreble (float treble) noexcept;

    DriveOversampler oversampler;
    double rate = 96000.0;
    float lowPassPole = 0.0f, highPassPole = 0.0f, dcBlockPole = 0.0f;
    DriveBiquad trebleShelf;
    float shelfTreble = 0.5f;

    float clean = 0.0f;
    float previousInput = 0.0f, highPassed = 0.0f, clippedLowPassed = 0.0f;
    float previousMix = 0.0f, output = 0.0f;
};
} // namespace rigforge
