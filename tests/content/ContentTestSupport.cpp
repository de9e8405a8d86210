/*
 * Test helpers that build state blocks by hand, make processors pointed at chosen files or none,
 * and wrap the processor's state and housekeeping calls. wrappedText writes "VC2!", a four-byte
 * little-endian length, the text and a trailing zero. handBuiltBlock puts an XML declaration and a
 * space in front of the body before wrapping it. The tick helpers call runHousekeepingTick
 * directly, so tests drive in a loop what a timer would run.
 */
#include "content/ContentTestSupport.h"

namespace rigforge::test
{
juce::MemoryBlock wrappedText (const std::string& text)
{
    juce::MemoryBlock block;
    // The size field counts only the text; the trailing zero below is not in it. Example: 300
    // characters give the size bytes 0x2c, 0x01, 0x00, 0x00, lowest byte first.
    const auto size = (juce::uint32) text.size();
    const unsigned char header[] = { 'V', 'C', '2', '!', (unsigned char) (size & 0xff), (unsigned char) ((size >> 8) & 0xff),
                                     (unsigned char) ((size >> 16) & 0xff), (unsigned char) (size >> 24) };
    block.append (header, sizeof (header));
    block.append (text.data(), text.size());
    // One zero byte after the text, outside the counted size.
    const char zero = 0;
    block.append (&zero, 1);
    return block;
}

juce::MemoryBlock handBuiltBlock (const std::string& body)
{
    return wrappedText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> " + body);
}

std::unique_ptr<RigforgeAudioProcessor> makeStatefulProcessor (const juce::File& stateFolder, const juce::File& shellSettingsFile)
{
    ProcessorOptions options;
    // Library folders are off, so the processor's files stay in the two locations given here.
    options.useLibraryFolders = false;
    options.stateDirectory = stateFolder;
    options.shellSettingsFile = shellSettingsFile;
    return std::make_unique<RigforgeAudioProcessor> (options);
}

std::unique_ptr<RigforgeAudioProcessor> makeIsolatedProcessor()
{
    return std::make_unique<RigforgeAudioProcessor> (ProcessorOptions::isolated());
}

float parameterValue (RigforgeAudioProcessor& processor, const char* id)
{
    return processor.getParameterTree().getRawParameterValue (id)->load();
}

void tick (RigforgeAudioProcessor& processor, int count)
{
    // A count of zero or less runs no tick.
    for (int i = 0; i < count; ++i)
        processor.runHousekeepingTick();
}

void tickUntilSceneSettled (RigforgeAudioProcessor& processor)
{
    // Selection, one re-application, then three runs of settling.
    tick (processor, 6);
}

juce::MemoryBlock stateOf (RigforgeAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restore (RigforgeAudioProcessor& processor, const juce::MemoryBlock& block)
{
    // The block size is cast to int to match setStateInformation's size parameter.
    processor.setStateInformation (block.getData(), (int) block.getSize());
}
} // namespace rigforge::test
