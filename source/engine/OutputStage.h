#pragma once

// The end of the chain: the auto-level, model-trim, scene and output gains, the non-finite guard,
// the output meter and the limiter that keeps the output within ±1.

#include <juce_dsp/juce_dsp.h>

#include "engine/ChainBlock.h"
#include "dsp/DecibelGain.h"

namespace rigforge
{
struct OutputGainTargets
{
    float outputDb = 0.0f;
    float autoLevelDb = 0.0f;
    float modelTrimDb = 0.0f;
    float sceneDb = 0.0f;
};

class OutputStage
{
public:
    static constexpr float kLimiterThresholdDb = -0.3f;
    static constexpr float kLimiterReleaseMs = 120.0f;

    void prepare (double sampleRate, int capacity, int numOutputChannels, const OutputGainTargets& targets);
    void setTargets (const OutputGainTargets& targets) noexcept;

    /** Applies the gains to the left and right buffers, writing the result before the output gain
        back into them (for level matching) and the result after it into the output channels.
        Returns the peak of the written samples. */
    float applyGains (ChainBuffers& buffers, juce::AudioBuffer<float>& output, int n) noexcept;

    /** The limiter over every output channel of the block. */
    void limit (juce::AudioBuffer<float>& output, int n) noexcept;

private:
    DecibelSmoother outputGain, autoLevelGain, modelTrimGain, sceneGain;
    juce::dsp::Limiter<float> limiter;
    int limiterChannels = 0;
};
} // namespace rigforge
