#pragma once

// The 10 ms cross-fade of a pedal's on/off switch, and the rules every faded pedal follows:
// skipped when off and settled, in place when on and settled, otherwise run on a copy and mixed
// with an equal-power law.

#include <cmath>
#include <juce_audio_basics/juce_audio_basics.h>

#include "dsp/EqualPowerMix.h"

namespace rigforge
{
class BypassFade
{
public:
    static constexpr double kFadeSeconds = 0.01;
    static constexpr float kSettledTolerance = 1.0e-6f;

    /** Sets the ramp for `sampleRate` and jumps to the switch's state without a ramp. */
    void prepare (double sampleRate, bool switchedOn)
    {
        fade.reset ((int) std::floor (kFadeSeconds * sampleRate));
        fade.setCurrentAndTargetValue (switchedOn ? 1.0f : 0.0f);
    }

    void setSwitch (bool switchedOn) noexcept { fade.setTargetValue (switchedOn ? 1.0f : 0.0f); }

    bool isSettled() const noexcept
    {
        return std::abs (fade.getCurrentValue() - fade.getTargetValue()) <= kSettledTolerance;
    }

    /** Off and settled: the pedal costs nothing. */
    bool isBypassed() const noexcept { return fade.getTargetValue() < 0.5f && isSettled(); }

    /** On, settled and fully open: the pedal processes the signal in place. */
    bool isFullyOn() const noexcept
    {
        return fade.getTargetValue() > 0.5f && isSettled() && fade.getCurrentValue() > 0.999f;
    }

    float currentValue() const noexcept { return fade.getCurrentValue(); }
    float nextValue() noexcept { return juce::jlimit (0.0f, 1.0f, fade.getNextValue()); }

    /** Equal-power mix of `wet` into `dry`, advancing the fade by n samples. */
    void mixInto (float* dry, const float* wet, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            dry[i] = squareRootLawShares (nextValue()).mix (dry[i], wet[i]);
    }

    /** Runs `process(buffer, n)` on `signal` following the bypass rules, using `scratch` for the
        copy while the fade moves. */
    template <typename Process>
    void run (float* signal, float* scratch, int n, Process&& process)
    {
        if (isBypassed())
            return;
        if (isFullyOn())
        {
            process (signal, n);
            return;
        }
        std::copy (signal, signal + n, scratch);
        process (scratch, n);
        mixInto (signal, scratch, n);
    }

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> fade;
};
} // namespace rigforge
