#pragma once

// The stereo chorus: each side reads its own delay line with a triangle-modulated delay, the
// right side a quarter cycle after the left, and mixes the low-passed copy in at equal power.
// It fades itself in and out and clears its lines once it has faded out.

#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

namespace rigforge
{
class Chorus
{
public:
    struct Settings
    {
        bool on = false;
        float rate = 0.3f;  // `chorus_rate`, 0..1
        float depth = 0.4f; // `chorus_depth`, 0..1
    };

    static constexpr double kLineSeconds = 0.03;
    static constexpr double kBaseDelaySeconds = 0.0075;
    static constexpr double kFadeSeconds = 0.005;
    /** When on, dry and wet are mixed at equal power: the fade's target is this wet share. */
    static constexpr float kOnWetShare = 0.5f;

    /** LFO rate in Hz for the `chorus_rate` knob: 0.15 to 5 Hz. */
    static double lfoRateHz (float rate) noexcept;
    /** Modulation depth in seconds for the `chorus_depth` knob: 0.7 to 4.5 ms. */
    static double depthSeconds (float depth) noexcept;

    void prepare (double sampleRate);
    void process (float* left, float* right, int numSamples, const Settings& settings) noexcept;

    bool isCleared() const noexcept { return cleared; }

private:
    void clearState() noexcept;
    float readDelayed (const std::vector<float>& line, double delaySamples) const noexcept;

    double sampleRate = 48000.0;
    int lineLength = 0;
    std::vector<float> lineLeft, lineRight;
    int writeIndex = 0;
    double phase = 0.0; // radians
    float wetCoefficient = 0.0f;
    float wetLeft = 0.0f, wetRight = 0.0f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> fade;
    bool cleared = true;
};
} // namespace rigforge
