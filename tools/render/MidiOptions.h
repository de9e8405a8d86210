#pragma once

// The MIDI options of rigforge-render: --midi FILE.mid (a Standard MIDI File played at its times
// from the start of the input), --midi-map CC:TARGET[:toggle] and --midi-channel omni|1..16 (the
// bindings and the channel that MIDI learn and the settings make).

#include "RenderTool.h"
#include "content/midi/MidiBindings.h"
#include "content/midi/StandardMidiFile.h"
#include "engine/RigforgeAudioProcessor.h"

namespace rigforge::render
{
struct MidiOptions
{
    std::vector<MidiBinding> mappings;
    std::optional<int> channel; // 0 Omni, 1..16
};

/** Takes --midi-map and --midi-channel (and their values); false for any other option. A bad
    mapping or channel is a ToolError that names it. */
bool parseMidiOption (const juce::String& option, Arguments& args, MidiOptions& options);

/** Sets the channel and adds the mappings to the bindings the processor has (a restored state's). */
void applyMidiOptions (RigforgeAudioProcessor& processor, const MidiOptions& options);

/** Reads a Standard MIDI File; a missing or damaged file is a ToolError that names the problem. */
std::vector<TimedMidiMessage> readMidiFile (const juce::File& file);

juce::String midiOptionsHelp();
} // namespace rigforge::render
