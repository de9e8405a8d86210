#include "engine/BlockRunner.h"

namespace rigforge
{
BlockRunner::BlockRunner (juce::AudioProcessor& processorToRun, int blockSize)
    : processor (processorToRun),
      maximumBlock (std::max (1, blockSize)),
      inputChannels (processorToRun.getTotalNumInputChannels()),
      outputChannels (processorToRun.getTotalNumOutputChannels())
{
    // Sized through setSize, which reserves what later shorter and full blocks ask of it; the
    // sizing constructor reserves a little less, and the first full block after a short one
    // would reallocate.
    block.setSize (std::max (inputChannels, outputChannels), maximumBlock);
    midi.ensureSize (kMidiBytesReserved);
}

const juce::AudioBuffer<float>& BlockRunner::playBlock (const float* const* channels, int numChannels, int start, int n)
{
    jassert (n <= maximumBlock && numChannels > 0);
    block.setSize (block.getNumChannels(), n, false, false, true); // never reallocates: n fits
    block.clear();
    for (int channel = 0; channel < inputChannels; ++channel)
    {
        const int source = numChannels == 1 ? 0 : channel;
        if (source < numChannels)
            block.copyFrom (channel, 0, channels[source] + start, n);
    }
    processor.processBlock (block, midi);
    midi.clear(); // keeps its storage
    return block;
}

juce::AudioBuffer<float> BlockRunner::run (const juce::AudioBuffer<float>& input, const std::function<void (int)>& afterBlock)
{
    return run (input.getArrayOfReadPointers(), input.getNumChannels(), input.getNumSamples(), afterBlock);
}

juce::AudioBuffer<float> BlockRunner::run (const float* const* channels, int numChannels, int numFrames,
                                           const std::function<void (int)>& afterBlock)
{
    juce::AudioBuffer<float> output (outputChannels, numFrames);
    forEachBlock (numFrames, maximumBlock, [&] (int start, int n) {
        const auto& played = playBlock (channels, numChannels, start, n);
        for (int channel = 0; channel < outputChannels; ++channel)
            output.copyFrom (channel, start, played, channel, 0, n);
        if (afterBlock)
            afterBlock (start + n);
    });
    return output;
}
} // namespace rigforge
