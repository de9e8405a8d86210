/*
 * Takes the chain's stereo buffers to the host's output and returns the peak for the block.
 * prepare sets up four decibel smoothers and a limiter, and setTargets moves all four smoothers
 * toward new levels. applyGains multiplies the auto-level, model-trim and scene gains into the
 * chain buffers, zeroes any non-finite result and writes them through the output gain into the
 * host channels. limit then runs the limiter over those channels.
 */
#include "engine/OutputStage.h"

namespace rigforge
{
namespace
{
constexpr double kOutputRampSeconds = 0.02;
constexpr double kLevelRampSeconds = 0.05;
} // namespace

void OutputStage::prepare (double sampleRate, int capacity, int numOutputChannels, const OutputGainTargets& targets)
{
    jassert (sampleRate > 0.0 && capacity > 0);
    outputGain.prepare (sampleRate, kOutputRampSeconds, targets.outputDb);
    autoLevelGain.prepare (sampleRate, kLevelRampSeconds, targets.autoLevelDb);
    modelTrimGain.prepare (sampleRate, kLevelRampSeconds, targets.modelTrimDb);
    sceneGain.prepare (sampleRate, kLevelRampSeconds, targets.sceneDb);

    // The limiter is prepared for at least one channel, even when the host gives none.
    limiterChannels = std::max (1, numOutputChannels);
    limiter.prepare ({ sampleRate, (juce::uint32) capacity, (juce::uint32) limiterChannels });
    limiter.setThreshold (kLimiterThresholdDb);
    limiter.setRelease (kLimiterReleaseMs);
    limiter.reset();
}

void OutputStage::setTargets (const OutputGainTargets& targets) noexcept
{
    outputGain.setTargetDecibels (targets.outputDb);
    autoLevelGain.setTargetDecibels (targets.autoLevelDb);
    modelTrimGain.setTargetDecibels (targets.modelTrimDb);
    sceneGain.setTargetDecibels (targets.sceneDb);
}

float OutputStage::applyGains (ChainBuffers& buffers, juce::AudioBuffer<float>& output, int n) noexcept
{
    const int numOut = output.getNumChannels();
    jassert (numOut >= 1 && output.getNumSamples() >= n);
    jassert (buffers.holds (n));
    float* outLeft = output.getWritePointer (0);
    // With a single output channel, only the left channel is written; the right is still leveled
    // in the chain buffer but discarded here.
    float* outRight = numOut >= 2 ? output.getWritePointer (1) : nullptr;
    float* left = buffers.left.data();
    float* right = buffers.right.data();
    float peak = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const float out = outputGain.getNextValue();
        const float levels = autoLevelGain.getNextValue() * modelTrimGain.getNextValue() * sceneGain.getNextValue();
        // The levels are written back into the chain buffers, which then hold the leveled signal
        // without the output gain.
        left[i] = finiteOrZero (left[i] * levels);
        right[i] = finiteOrZero (right[i] * levels);

        outLeft[i] = left[i] * out;
        // The peak is taken after the output gain but before the limiter.
        peak = std::max (peak, std::abs (outLeft[i]));
        if (outRight != nullptr)
        {
            outRight[i] = right[i] * out;
            peak = std::max (peak, std::abs (outRight[i]));
        }
    }
    return peak;
}

void OutputStage::limit (juce::AudioBuffer<float>& output, int n) noexcept
{
    jassert (limiterChannels > 0 && n <= output.getNumSamples()); // prepared, and within the block
    // Only channels that are both in the buffer and prepared are limited: a limiter prepared for 2
    // channels leaves a third output channel untouched.
    const int channels = std::min (output.getNumChannels(), limiterChannels);
    juce::dsp::AudioBlock<float> block (output.getArrayOfWritePointers(), (size_t) channels, (size_t) n);
    limiter.process (juce::dsp::ProcessContextReplacing<float> (block));
}
} // namespace rigforge
