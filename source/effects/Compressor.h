#pragma once

// The one-knob "sustain" compressor: a high-passed side chain, a soft-saturating wet path with
// make-up gain, and a parallel blend of dry and wet whose law folds in the pedal's bypass fade.

#include <juce_dsp/juce_dsp.h>

#include "dsp/BiquadSection.h"

namespace rigforge
{
class Compressor
{
public:
    static constexpr double kSideChainHighPassHz = 110.0;

    /** The values `comp_sustain` derives; `sustain` is clamped to 0..1. */
    struct Curve
    {
        float thresholdDb, ratio, makeUpDb;
        static Curve forSustain (float sustain) noexcept;
    };

    void prepare (double sampleRate);
    void reset() noexcept;

    /** The wet path, in place: compresses and saturates `samples`. */
    void compress (float* samples, int numSamples, float sustain) noexcept;

    /** Mixes the wet path into `dry`: V·((1 − w)·dry + w·wet) when on, dry when off, with the fade
        value f of each sample in between. `fade` holds one value per sample. */
    static void mix (float* dry, const float* wet, const float* fade, int numSamples, float blend, float level) noexcept;

    /** The wet share w of `comp_blend` (0.35 to 1): the pedal is never fully dry. */
    static float wetShare (float blend) noexcept;
    /** The output level V of `comp_level`: ±7 dB. */
    static float levelGain (float level) noexcept;

    /** The static gain (dB) the wet path applies at envelope level `levelDb`. */
    static float staticGainDb (const Curve& curve, float levelDb) noexcept;

private:
    double sampleRate = 48000.0;
    /** The side chain's high-pass: JUCE's design, run inline. */
    BiquadSection sideChain;
    float gainAttack = 0.0f, gainRelease = 0.0f, envelopeAttack = 0.0f;
    /** The envelope's release pole and the sustain it was computed for: it is computed again
        only when the knob moves. */
    float releaseSustain = -1.0f, envelopeRelease = 0.0f;
    float envelope = 0.0f;
    float smoothedGain = 1.0f;
};
} // namespace rigforge
