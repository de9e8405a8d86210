#pragma once

// The noise gate before the pedals: an envelope follower opens the gain over the 14 dB below a
// threshold that the `noise_gate` knob sets between -72 and -34 dB.

namespace rigforge
{
class NoiseGate
{
public:
    /** Knob values at or below this leave the signal and the gate's state untouched. */
    static constexpr float kMinimumAmount = 0.001f;
    /** The gate opens gradually over this many dB below the threshold. */
    static constexpr float kGateRangeDb = 14.0f;

    void prepare (double sampleRate);
    void reset() noexcept;

    /** Gates `samples` in place; `amount` is the `noise_gate` knob (clamped to 0..1). */
    void process (float* samples, int numSamples, float amount) noexcept;

    /** The level (dB) above which the gate is fully open: 38·k − 72. */
    static float thresholdDb (float amount) noexcept;

    float currentGain() const noexcept { return gain; }

private:
    double sampleRate = 48000.0;
    float attack = 0.0f, envelopeRelease = 0.0f;
    float envelope = 0.0f;
    float gain = 1.0f;
};
} // namespace rigforge
