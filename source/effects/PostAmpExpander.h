#pragma once

// The downward expander after the amplifier model. Its detector listens to the clean input, so the
// model's own hiss cannot hold it open; below the threshold, after a 10 ms hold, it turns the
// signal down 1:2, by at most 20 dB.

namespace rigforge
{
class PostAmpExpander
{
public:
    static constexpr float kMinimumThresholdDb = -60.0f;
    static constexpr float kMaximumThresholdDb = -30.0f;
    static constexpr float kDefaultThresholdDb = -50.0f;
    static constexpr float kMaximumReductionDb = 20.0f;

    void prepare (double sampleRate);
    /** Clears the detector, the gain and the hold. */
    void reset() noexcept;

    /** Expands `samples` in place. The detector reads `detector` (the input before the noise gate)
        or, when that is null, the samples themselves. */
    void process (float* samples, const float* detector, int numSamples, float thresholdDb) noexcept;

    /** The threshold in use for a setting: clamped to -60..-30 dB; a non-finite setting acts as
        the default. */
    static float effectiveThresholdDb (float settingDb) noexcept;

    float currentGainDb() const noexcept { return gainDb; }
    int holdLength() const noexcept { return holdSamples; }

private:
    float detectorCoefficient = 0.0f, openingCoefficient = 0.0f, closingCoefficient = 0.0f;
    int holdSamples = 480;

    float meanSquare = 0.0f;
    float gainDb = 0.0f;
    int holdCounter = 0;
};
} // namespace rigforge
