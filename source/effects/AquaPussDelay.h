#pragma once

// The AquaPuss delay: a mono echo of 20 to 600 ms whose repeats are thinned by a 170 Hz high-pass
// and darkened by a 9 kHz low-pass, mixed with an equal-power law that folds in the bypass fade.

#include <vector>

namespace rigforge
{
class AquaPussDelay
{
public:
    static constexpr double kMaximumDelayMs = 650.0;
    static constexpr float kMaximumFeedback = 0.8f;

    /** Sizes the delay line for `sampleRate` (truncated to an integer) and clears it. */
    void prepare (double sampleRate);
    /** Clears the delay line and the repeat filters. */
    void reset() noexcept;

    /** Replaces `samples` with the echo (the wet path) and writes them into the delay line.
        `delay` is `aqua_delay` (0..1), `feedback` is `aqua_feedback` (clamped to 0..0.8). */
    void process (float* samples, int numSamples, float delay, float feedback) noexcept;

    /** Equal-power mix into `dry`: θ = f·mix·π/2, cos θ·dry + sin θ·wet, with one fade value f per
        sample in `fade`. */
    static void mix (float* dry, const float* wet, const float* fade, int numSamples, float mix) noexcept;

    /** The delay in samples for `aqua_delay`, clamped to 1..length − 1. */
    double delaySamples (float delay) const noexcept;
    int lineLength() const noexcept { return length; }

private:
    int integerRate = 48000;
    int length = 1;
    std::vector<float> line;
    int writeIndex = 0;
    float highPassFactor = 0.0f, lowPassPole = 0.0f;
    float previousRead = 0.0f, highPassed = 0.0f, lowPassed = 0.0f;
};
} // namespace rigforge
