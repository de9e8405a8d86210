/*
 * Edits the processor's current bus layout in place, changing only the first input and output
 * buses, and reports a refused layout as a ToolError.
 */
#include "ProcessorSetup.h"

#include "RenderTool.h"

namespace rigforge::render
{
void configureBuses (RigforgeAudioProcessor& processor, int inputChannels)
{
    auto layout = processor.getBusesLayout();
    // Any channel count other than 1 asks for stereo.
    layout.inputBuses.getReference (0) = inputChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    if (! processor.setBusesLayout (layout))
        throw ToolError ("the processor refused the channel layout");
}
} // namespace rigforge::render
