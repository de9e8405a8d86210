#pragma once

// Gain helpers shared by the chain: a multiplicative smoother that can fade to silence, and block
// level measurement that ignores non-finite samples.

#include <cmath>
#include <juce_audio_basics/juce_audio_basics.h>

#include "dsp/Decibels.h"

namespace rigforge
{
/** Non-finite samples count as silence in every measurement and never reach the output. */
inline float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

/** A multiplicative gain ramp over a fixed time. A multiplicative ramp can never reach 0, so a
    silent target ramps down to -100 dB and then reads 0 exactly; leaving silence starts from there. */
class DecibelSmoother
{
public:
    void prepare (double sampleRate, double rampSeconds, float targetDb)
    {
        smoother.reset ((int) std::floor (rampSeconds * sampleRate));
        setTargetDecibels (targetDb);
        smoother.setCurrentAndTargetValue (smoother.getTargetValue());
    }

    void setTargetDecibels (float dB) noexcept
    {
        const float gain = decibelsToGain (dB);
        silentTarget = gain == 0.0f;
        smoother.setTargetValue (silentTarget ? kSilentGain : gain);
    }

    /** Jumps to the target at once. */
    void snapToTarget() noexcept { smoother.setCurrentAndTargetValue (smoother.getTargetValue()); }

    float getNextValue() noexcept
    {
        const float value = smoother.getNextValue();
        return silentTarget && ! smoother.isSmoothing() ? 0.0f : value;
    }

    float getCurrentValue() const noexcept
    {
        return silentTarget && ! smoother.isSmoothing() ? 0.0f : smoother.getCurrentValue();
    }

    bool isSmoothing() const noexcept { return smoother.isSmoothing(); }

private:
    static constexpr float kSilentGain = 1.0e-5f; // -100 dB
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> smoother { 1.0f };
    bool silentTarget = false;
};

/** Peak and RMS of a block; non-finite samples count as 0. */
struct BlockLevel
{
    float peak = 0.0f;
    float rms = 0.0f;

    static BlockLevel measure (const float* samples, int n) noexcept
    {
        BlockLevel level;
        double sumSquares = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const float x = finiteOrZero (samples[i]);
            level.peak = std::max (level.peak, std::abs (x));
            sumSquares += (double) x * x;
        }
        level.rms = n > 0 ? (float) std::sqrt (sumSquares / n) : 0.0f;
        return level;
    }
};

/** A peak meter in dB that rises at once and falls at most 24 dB per second. */
class FallingMeter
{
public:
    static constexpr float kFallDbPerSecond = 24.0f;

    void reset() noexcept { valueDb = kMeterFloorDb; }

    /** Folds in one block's peak; returns the meter's new value. */
    float update (float blockPeak, int numSamples, double sampleRate) noexcept
    {
        const float m = gainToDecibels (blockPeak);
        if (m < valueDb)
            valueDb = std::max (m, valueDb - kFallDbPerSecond * (float) numSamples / (float) sampleRate);
        else
            valueDb = m;
        return valueDb;
    }

    float value() const noexcept { return valueDb; }

private:
    float valueDb = kMeterFloorDb;
};
} // namespace rigforge
