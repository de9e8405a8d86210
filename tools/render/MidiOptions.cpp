#include "MidiOptions.h"

#include "engine/BlockRunner.h"

namespace rigforge::render
{
namespace
{
int readChannel (const juce::String& text)
{
    if (text == "omni")
        return MidiShared::kOmni;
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
    if (file.getSize() > (juce::int64) StandardMidiFile::kMaxFileBytes)
        throw ToolError ("MIDI file " + name + ": larger than " + std::to_string (StandardMidiFile::kMaxFileBytes) + " bytes");
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        throw ToolError ("cannot read MIDI file: " + name);
    auto result = StandardMidiFile::read ({ static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize() });
    if (const auto* error = std::get_if<std::string> (&result))
        throw ToolError ("MIDI file " + name + ": " + *error);
    return std::get<std::vector<TimedMidiMessage>> (std::move (result));
}

juce::AudioBuffer<float> renderWithMidi (RigforgeAudioProcessor& processor, const juce::AudioBuffer<float>& input, double sampleRate,
                                         int blockSize, const std::vector<TimedMidiMessage>& messages)
{
    const int numFrames = input.getNumSamples();
    const int outputs = processor.getTotalNumOutputChannels();
    juce::AudioBuffer<float> output (outputs, numFrames);
    BlockRunner runner (processor, blockSize);
    size_t next = 0;
    const auto frameOf = [&] (size_t index) { return (double) std::llround (messages[index].seconds * sampleRate); };
    for (int start = 0; start < numFrames;)
    {
        while (next < messages.size() && frameOf (next) <= (double) start)
        {
            const auto& message = messages[next++];
            runner.nextBlockMidi().addEvent (message.bytes, message.size, 0);
        }
        int n = std::min (blockSize, numFrames - start);
        if (next < messages.size())
            n = (int) std::min ((double) n, frameOf (next) - (double) start);
        const auto& played = runner.playBlock (input.getArrayOfReadPointers(), input.getNumChannels(), start, n);
        for (int channel = 0; channel < outputs; ++channel)
            output.copyFrom (channel, start, played, channel, 0, n);
        processor.tellAudioThreadNotices();
        start += n;
    }
    return output;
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
