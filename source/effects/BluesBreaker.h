#pragma once

// The BluesBreaker overdrive: a 20 Hz high-pass, up to 34 dB of gain into an asymmetric clipper
// (negative half-waves clip harder) and a tone low-pass from 700 Hz to 7 kHz, at twice the host rate.

#include "effects/DriveOversampler.h"

namespace rigforge
{
class BluesBreaker
{
public:
    /** `bb_gain`, `bb_tone` and `bb_volume`, each clamped to 0..1. */
    struct Settings
    {
        float gain = 0.3f;
        float tone = 0.5f;
        float volume = 0.5f;
    };

    void prepare (double hostSampleRate, int capacity);
    void reset() noexcept;

    /** Processes a block at the host rate, in place, through the oversampler. */
    void process (float* samples, int numSamples, const Settings& settings) noexcept;

    /** The pedal's own chain on samples that are already at twice the host rate. */
    void processOversampled (float* samples, int numSamples, const Settings& settings) noexcept;

    /** The clipper: tanh(z) for z ≥ 0, tanh(1.5·z) ÷ 1.5 below. */
    static float clip (float z) noexcept;
    /** `clip` over a block, in place, with a tanh that vectorises (within 4e-7 of `clip`). */
    static void clipBlock (float* samples, int numSamples) noexcept;
    /** The tone low-pass's corner: 700·10^tone Hz. */
    static double toneCornerHz (float tone) noexcept;

    double oversampledRate() const noexcept { return rate; }
    float tonePole() const noexcept { return toneLowPassPole; }

private:
    void followTone (float tone) noexcept;

    DriveOversampler oversampler;
    double rate = 96000.0;
    float highPassPole = 0.0f;
    float toneLowPassPole = 0.0f;
    float poleTone = 0.5f;

    float previousInput = 0.0f, highPassed = 0.0f, lowPassed = 0.0f;
};
} // namespace rigforge
