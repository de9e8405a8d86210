/*
 * Turns the --midi-map and --midi-channel values into a MidiOptions record, applies that record to
 * a processor, and loads a Standard MIDI File into timed messages. parseMidiOption only collects,
 * one option at a time. Nothing reaches the processor until applyMidiOptions runs, so the options
 * are laid over whatever bindings and channel the processor already holds. Every bad value ends in
 * a ToolError that carries the offending text.
 */
#include "MidiOptions.h"


namespace rigforge::render
{
namespace
{
int readChannel (const juce::String& text)
{
    // Only the exact lowercase word means omni; "Omni" falls through to the number check and is
    // refused.
    if (text == "omni")
        return MidiShared::kOmni;
    // Digits only, at most two of them, then 1..16. "7" and "07" give 7, while "17", "+7" and
    // "007" are refused, and so is an empty value.
    if (text.containsOnly ("0123456789") && text.length() <= 2 && text.getIntValue() >= 1 && text.getIntValue() <= 16)
        return text.getIntValue();
    throw ToolError ("--midi-channel must be omni or 1..16, not \"" + text.toStdString() + "\"");
}
} // namespace

bool parseMidiOption (const juce::String& option, Arguments& args, MidiOptions& options)
{
    if (option == "--midi-map")
    {
        juce::String error;
        const auto binding = MidiBindings::parseMapping (args.valueFor (option), error);
        if (! binding)
            throw ToolError (error.toStdString());
        // Each --midi-map appends, so repeated options keep their command-line order and
        // duplicates are not merged here.
        options.mappings.push_back (*binding);
    }
    else if (option == "--midi-channel")
    {
        options.channel = readChannel (args.valueFor (option));
    }
    else
    {
        return false;
    }
    return true;
}

void applyMidiOptions (RigforgeAudioProcessor& processor, const MidiOptions& options)
{
    // Without --midi-channel the processor keeps its current channel, such as one restored from a
    // state.
    if (options.channel)
        processor.setMidiChannel (*options.channel);
    for (const auto& mapping : options.mappings)
        processor.bindMidiCc (mapping.controller, mapping.target, mapping.togglesOnPress);
}

std::vector<TimedMidiMessage> readMidiFile (const juce::File& file)
{
    const auto name = file.getFullPathName().toStdString();
    if (! file.existsAsFile())
        throw ToolError ("cannot read MIDI file: " + name);
    // The size is checked before loading, so an oversized file is refused without being read into
    // memory.
    if (file.getSize() > (juce::int64) StandardMidiFile::kMaxFileBytes)
        throw ToolError ("MIDI file " + name + ": larger than " + std::to_string (StandardMidiFile::kMaxFileBytes) + " bytes");
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        throw ToolError ("cannot read MIDI file: " + name);
    // read returns either the messages or an error text; the error is rethrown as a ToolError that
    // names the file.
    auto result = StandardMidiFile::read ({ static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize() });
    if (const auto* error = std::get_if<std::string> (&result))
        throw ToolError ("MIDI file " + name + ": " + *error);
    return std::get<std::vector<TimedMidiMessage>> (std::move (result));
}

juce::String midiOptionsHelp()
{
    return "  --midi FILE.mid plays a Standard MIDI File (format 0 or 1, tempo map honoured) into the rig,\n"
           "  each message at its time from the start of the input: Program Change 0..13 selects scenes\n"
           "  1..14, Control Changes drive what they are bound to.\n"
           "  --midi-map CC:TARGET[:toggle] binds controller CC (0..127) as MIDI learn does (repeatable);\n"
           "  TARGET is a parameter ID or scene+, scene-, tuner, tap; toggle: a switch flips (a choice\n"
           "  steps) on each press. --midi-channel omni|1..16 hears only that channel (default omni).\n"
           "  Both are stored by --save-state.\n";
}
} // namespace rigforge::render
