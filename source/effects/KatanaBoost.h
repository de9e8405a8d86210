#pragma once

// The Katana boost, always the first drive: a 30 Hz high-pass, a tanh stage driven by the boost
// knob, a presence peak at 2 kHz and a 10 kHz low-pass, all at twice the host rate.

#include "effects/DriveBiquad.h"
#include "effects/DriveOversampler.h"

namespace rigforge
{
class KatanaBoost
{
public:
    /** `katana_boost` and `katana_volume`, each clamped to 0..1; the volume is a plain factor. */
    struct Settings
    {
        float boost = 0.3f;
        float volume = 0.7f;
    };

    /** Computes the filters for twice `hostSampleRate` and builds the oversampler for `capacity`. */
    void prepare (double hostSampleRate, int capacity);
    void reset() noexcept;

    /** Processes a block at the host rate, in place, through the oversampler. */
    void process (float* samples, int numSamples, const Settings& settings) noexcept;

    /** The pedal's own chain on samples that are already at twice the host rate. */
    void processOversampled (float* samples, int numSamples, const Settings& settings) noexcept;

    /** The 2 kHz peak (Q 1.5, 1.8·boost + 0.8 dB) at `sampleRate`. */
    static DriveBiquad::Coefficients presenceCoefficients (float boost, double sampleRate) noexcept;
    /** The linear gain into the tanh stage: 8·boost dB times (1.8·boost + 1). */
    static float driveGain (float boost) noexcept;

    double oversampledRate() const noexcept { return rate; }
    const DriveBiquad::Coefficients& presence() const noexcept { return presenceFilter.coefficients(); }

private:
    void followBoost (float boost) noexcept;

    DriveOversampler oversampler;
    double rate = 96000.0;
    float highPassFactor = 0.0f, lowPassPole = 0.0f;
    DriveBiquad presenceFilter;
    float presenceBoost = 0.3f;

    float previousInput = 0.0f, highPassed = 0.0f, lowPassed = 0.0f;
};
} // namespace rigforge
