#include "support/ProcessorHarness.h"

#include "content/ParameterIds.h"

namespace rigforge::test
{
ProcessorHarness::ProcessorHarness (double sampleRate, int blockSize, int inputChannels, int outputChannels)
    : rate (sampleRate), block (blockSize), inputs (inputChannels), outputs (outputChannels),
      owned (std::make_unique<RigforgeAudioProcessor> (ProcessorOptions::isolated()))
{
    auto layout = owned->getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (inputChannels);
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (outputChannels);
    owned->setBusesLayout (layout);
    prepare();
}

void ProcessorHarness::set (const juce::String& id, float naturalValue)
{
    owned->setParameterValue (id, naturalValue);
}

void ProcessorHarness::prepare()
{
    owned->prepareToPlay (rate, block);
    buffer.setSize (std::max (inputs, outputs), block);
}

void ProcessorHarness::disableDefaultEffects()
{
    set (ParamIDs::tremOn, 0.0f);
    set (ParamIDs::reverbOn, 0.0f);
    owned->getRigState().settings.postNamExpanderEnabled.store (0);
}

void ProcessorHarness::processBlock (juce::AudioBuffer<float>& audio)
{
    owned->processBlock (audio, midi);
}

std::vector<std::vector<float>> ProcessorHarness::run (const std::vector<float>& input)
{
    const int total = (int) input.size();
    std::vector<std::vector<float>> output ((size_t) outputs, std::vector<float> ((size_t) total, 0.0f));
    for (int start = 0; start < total; start += block)
    {
        const int n = std::min (block, total - start);
        buffer.setSize (std::max (inputs, outputs), n, false, false, true);
        buffer.clear();
        for (int channel = 0; channel < inputs; ++channel)
            buffer.copyFrom (channel, 0, input.data() + start, n);
        owned->processBlock (buffer, midi);
        for (int channel = 0; channel < outputs; ++channel)
            std::copy (buffer.getReadPointer (channel), buffer.getReadPointer (channel) + n,
                       output[(size_t) channel].begin() + start);
    }
    return output;
}

void ProcessorHarness::runSilence (int numBlocks)
{
    run (std::vector<float> ((size_t) (numBlocks * block), 0.0f));
}
} // namespace rigforge::test
