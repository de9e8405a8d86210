#pragma once

// "Headphone Mode": each ear keeps 85 % of its own side and hears 15 % of the other side,
// low-passed at 650 Hz and 0.25 ms late, then a gentle dip at 320 Hz and above 5.5 kHz.

#include <array>
#include <vector>

#include <juce_dsp/juce_dsp.h>

namespace rigforge
{
class HeadphoneCrossfeed
{
public:
    static constexpr double kOwnSideShare = 0.85;
    static constexpr double kOtherSideShare = 0.15;
    static constexpr double kCrossLowPassHz = 650.0;
    static constexpr double kCrossDelaySeconds = 0.00025;

    /** Sizes the delay lines for `sampleRate` and clears every memory. */
    void prepare (double sampleRate);

    void process (float* left, float* right, int numSamples) noexcept;

    int delaySamples() const noexcept { return (int) delayLeft.size(); }

private:
    using Filter = juce::dsp::IIR::Filter<float>;

    struct SideEq
    {
        Filter peak, shelf;
        float process (float x) noexcept { return shelf.processSample (peak.processSample (x)); }
    };

    void prepareSideEq (SideEq& eq);

    double sampleRate = 0.0;
    float lowPassCoefficient = 0.0f;
    float lowPassLeft = 0.0f, lowPassRight = 0.0f;
    std::vector<float> delayLeft, delayRight;
    int delayIndex = 0;
    SideEq eqLeft, eqRight;
};
} // namespace rigforge
