/*
 * Wraps an isolated RigforgeAudioProcessor whose first input and output buses are set to the
 * requested channel counts, prepares it at construction and plays signals through a BlockRunner.
 * run and runSilence go through the runner and copy every output channel out, while processBlock
 * sends a caller's buffer straight to the processor with the harness's own MIDI buffer.
 */
#include "support/ProcessorHarness.h"

#include "content/parameters/ParameterIds.h"

namespace rigforge::test
{
namespace
{
std::unique_ptr<RigforgeAudioProcessor> makeProcessor (int inputChannels, int outputChannels)
{
    auto processor = std::make_unique<RigforgeAudioProcessor> (ProcessorOptions::isolated());
    auto layout = processor->getBusesLayout();
    // canonicalChannelSet turns a count into a layout, so 1 gives mono and 2 gives stereo.
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (inputChannels);
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (outputChannels);
    processor->setBusesLayout (layout);
    return processor;
}
} // namespace

ProcessorHarness::ProcessorHarness (double sampleRate, int blockSize, int inputChannels, int outputChannels)
    : rate (sampleRate), block (blockSize), outputs (outputChannels),
      owned (makeProcessor (inputChannels, outputChannels)), runner (*owned, blockSize)
{
    prepare();
}

void ProcessorHarness::set (const juce::String& id, float naturalValue)
{
    owned->setParameterValue (id, naturalValue);
}

void ProcessorHarness::prepare()
{
    owned->prepareToPlay (rate, block);
}

void ProcessorHarness::disableDefaultEffects()
{
    set (ParamIDs::tremOn, 0.0f);
    set (ParamIDs::reverbOn, 0.0f);
    // The expander is switched off through the rig state's settings directly rather than through a
    // parameter.
    owned->getRigState().settings.postNamExpanderEnabled.store (0);
}

void ProcessorHarness::processBlock (juce::AudioBuffer<float>& audio)
{
    owned->processBlock (audio, midi);
}

std::vector<std::vector<float>> ProcessorHarness::run (const std::vector<float>& input)
{
    const float* mono = input.data();
    // The callback given to the runner tells the processor to pass on its notices to the audio
    // thread.
    const auto played = runner.run (&mono, 1, (int) input.size(), [this] (int) { owned->tellAudioThreadNotices(); });
    std::vector<std::vector<float>> output ((size_t) outputs);
    for (int channel = 0; channel < outputs; ++channel)
        output[(size_t) channel].assign (played.getReadPointer (channel), played.getReadPointer (channel) + played.getNumSamples());
    return output;
}

void ProcessorHarness::runSilence (int numBlocks)
{
    // The silence is numBlocks whole blocks long, so 4 blocks of 256 frames are 1024 zero samples.
    run (std::vector<float> ((size_t) (numBlocks * block), 0.0f));
}
} // namespace rigforge::test
