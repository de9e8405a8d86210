#pragma once

// The two equal-power laws that mix a wet signal into a dry one: dry² + wet² = 1 for every share,
// so the loudness holds while a pedal fades in or out. The square-root law is the bypass fade's
// (and the chorus's); the sine law is the one the delay and the reverb fold their mix knob into.

#include <cmath>
#include <juce_core/juce_core.h>

namespace rigforge
{
struct EqualPowerShares
{
    float dry = 1.0f, wet = 0.0f;

    float mix (float drySample, float wetSample) const noexcept { return dry * drySample + wet * wetSample; }
};

/** Square-root law for a wet share w in 0..1: dry √(1 − w), wet √w. */
inline EqualPowerShares squareRootLawShares (float wetShare) noexcept
{
    return { std::sqrt (1.0f - wetShare), std::sqrt (wetShare) };
}

/** Sine law for a wet fraction x in 0..1: θ = x·π/2, dry cos θ, wet sin θ. */
inline EqualPowerShares sineLawShares (double wetFraction) noexcept
{
    const double theta = wetFraction * juce::MathConstants<double>::halfPi;
    return { (float) std::cos (theta), (float) std::sin (theta) };
}
} // namespace rigforge
