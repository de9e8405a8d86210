/*
 * Loads the built VST3 bundle through JUCE's VST3 hosting and drives it as a host would, with
 * paths taken from environment variables when set and from compiled-in paths otherwise. A new
 * instance is first waited for by running the message loop until its saved state marks the default
 * model as loaded. After that, prepare and playPrepared push a mono phrase through in
 * kHostBlock-sized blocks, placing each timed MIDI message in the block it falls in.
 * renderInProcess produces the reference by writing the phrase to a temporary WAV file, running
 * the render tool on it and reading its output file back.
 */
#include "hosting/Vst3HostSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace rigforge::test
{
namespace
{
juce::String fromEnvironmentOr (const char* name, const char* fallback)
{
    // An empty variable counts as unset, so the compiled-in fallback is used.
    const auto value = juce::SystemStats::getEnvironmentVariable (name, {});
    return value.isNotEmpty() ? value : juce::String (fallback);
}
} // namespace

juce::String vst3BundlePath()
{
    return fromEnvironmentOr ("RIGFORGE_TEST_VST3_BUNDLE", RIGFORGE_VST3_BUNDLE);
}

juce::String renderToolPath()
{
    return fromEnvironmentOr ("RIGFORGE_TEST_RENDER", RIGFORGE_RENDER_PATH);
}

std::unique_ptr<juce::AudioPluginInstance> loadRigforgeVst3()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, vst3BundlePath());
    // Zero or several descriptions in the bundle give null without recording a test failure.
    if (types.size() != 1)
        return {};
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*types[0], kHostRate, kHostBlock, error);
    // A failed instance records the host's error but still returns null, so callers must check it.
    if (plugin == nullptr)
        ADD_FAILURE() << error;
    return plugin;
}

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

namespace
{
/** The plug-in's own block inside the host's wrapping of the component state, as bytes. */
std::string pluginStateBytes (juce::AudioPluginInstance& plugin)
{
    // Decodes the base64 text of the IComponent child of the host's XML wrapping into raw bytes;
    // empty when there is no XML or no IComponent.
    juce::MemoryBlock wrapped;
    plugin.getStateInformation (wrapped);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (wrapped.getData(), (int) wrapped.getSize());
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
        return {};
    juce::MemoryBlock component;
    component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
    return { static_cast<const char*> (component.getData()), component.getSize() };
}
} // namespace

bool waitForDefaultModel (juce::AudioPluginInstance& plugin)
{
    // Checks every 50 ms for up to 30000 ms, at most 600 state reads, each serialising the whole
    // state.
    for (int waited = 0; waited < 30000; waited += 50)
    {
        pump (50);
        // A plain substring search on the decoded block, so it depends on the attribute being
        // written literally with that value.
        if (pluginStateBytes (plugin).find ("loadDefaultModelOnLaunch=\"1\"") != std::string::npos)
        {
            pump (500); // the scene watchers' settling ticks
            return true;
        }
    }
    return false;
}

void prepare (juce::AudioPluginInstance& plugin)
{
    plugin.enableAllBuses();
    plugin.setPlayConfigDetails (2, 2, kHostRate, kHostBlock);
    plugin.prepareToPlay (kHostRate, kHostBlock);
}

juce::AudioBuffer<float> playPrepared (juce::AudioPluginInstance& plugin, const std::vector<float>& phrase,
                                       const std::vector<TimedMidi>& messages)
{
    const int length = (int) phrase.size();
    juce::AudioBuffer<float> output (2, length), block (2, kHostBlock);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += kHostBlock)
    {
        // For example, three 0.6 s notes at 48000 Hz give 86400 samples: 337 full blocks of 256
        // and a last block of 128.
        const int n = std::min (kHostBlock, length - start);
        // Only the last block can be shorter; avoiding reallocation keeps a shorter block in the
        // memory already allocated.
        block.setSize (2, n, false, false, true);
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, phrase.data() + start, n);
        midi.clear(); // the host's buffer comes back with what the plug-in sent, which is nothing
        for (const auto& timed : messages)
            if (timed.sample >= start && timed.sample < start + n)
                midi.addEvent (timed.message, timed.sample - start);
        plugin.processBlock (block, midi);
        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, block, channel, 0, n);
    }
    return output;
}

juce::AudioBuffer<float> play (juce::AudioPluginInstance& plugin, const std::vector<float>& phrase)
{
    prepare (plugin);
    return playPrepared (plugin, phrase);
}

void writeMidiFile (const juce::File& file, const std::vector<TimedMidi>& midi)
{
    // 500000 microseconds per quarter note at kHostRate / 2 ticks per quarter note: a tick a sample.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    for (const auto& timed : midi)
        track.addEvent (timed.message, (double) timed.sample);
    juce::MidiFile smf;
    smf.setTicksPerQuarterNote ((int) kHostRate / 2);
    smf.addTrack (track);
    // JUCE's FileOutputStream appends to an existing file, so the old file is removed first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk() || ! smf.writeTo (out))
        ADD_FAILURE() << "could not write " << file.getFullPathName();
}

juce::AudioBuffer<float> renderInProcess (const std::vector<float>& phrase, const juce::StringArray& rigOptions)
{
    // The unique temporary name is used as a directory holding both WAV files.
    const auto folder = juce::File::createTempFile ("rigforge-vst3-host");
    folder.createDirectory();
    const auto input = folder.getChildFile ("phrase.wav"), output = folder.getChildFile ("rendered.wav");
    {
        juce::AudioBuffer<float> stereo (2, (int) phrase.size());
        for (int channel = 0; channel < 2; ++channel)
            stereo.copyFrom (channel, 0, phrase.data(), (int) phrase.size());
        juce::WavAudioFormat wav;
        // The writer lives in this scope so it is destroyed, closing the file, before the tool
        // reads it.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (input), kHostRate, 2, 32, {}, 0));
        writer->writeFromAudioSampleBuffer (stereo, 0, stereo.getNumSamples());
    }
    juce::StringArray command { renderToolPath(), "--in", input.getFullPathName(), "--out", output.getFullPathName(),
                                "--block", juce::String (kHostBlock) };
    command.addArray (rigOptions);
    juce::ChildProcess render;
    juce::AudioBuffer<float> rendered;
    // A failed start, a run longer than 120 s or a non-zero exit all take the failure branch and
    // return an empty buffer.
    if (render.start (command) && render.waitForProcessToFinish (120000) && render.getExitCode() == 0)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (output), true));
        if (reader != nullptr)
        {
            // The buffer takes the file's channel count and length, which callers compare with the
            // hosted output.
            rendered.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&rendered, 0, (int) reader->lengthInSamples, 0, true, true);
        }
    }
    else
    {
        ADD_FAILURE() << "rigforge-render failed: " << command.joinIntoString (" ") << "\n" << render.readAllProcessOutput();
    }
    // The folder is removed whether the render worked or not.
    folder.deleteRecursively();
    return rendered;
}
} // namespace rigforge::test
