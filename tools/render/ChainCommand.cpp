#include "ChainCommand.h"

#include "ProcessorSetup.h"

#include "RigOptions.h"
#include "StateOptions.h"
#include "engine/BlockRunner.h"
#include "engine/RigforgeAudioProcessor.h"

namespace rigforge::render
{
namespace
{
struct ChainOptions
{
    juce::File input, output;
    int blockSize = kDefaultBlockSize;
    juce::File stateOut;
    juce::File midiFile;
    RigOptions rig;
};

ChainOptions parseChainOptions (Arguments& args)
{
    ChainOptions options;
    while (! args.empty())
    {
        const auto option = args.next();
        if (takeCommonOption (option, args, options) || parseRigOption (option, args, options.rig))
            continue;
        if (option == "--save-state")
            options.stateOut = fileArgument (args.valueFor (option));
        else if (option == "--midi")
            options.midiFile = fileArgument (args.valueFor (option));
        else
            throwUnknownOption (option);
    }
    if (options.input == juce::File() || options.output == juce::File())
        throw ToolError ("--in and --out are required (see --help)");
    return options;
}
} // namespace

juce::String chainCommandHelp()
{
    return "rigforge-render --in IN.wav --out OUT.wav [--block N] [--set ID=VALUE ...]\n"
           "                [--state FILE] [--scene N] [--save-state FILE]\n"
           "                [--midi FILE.mid] [--midi-map CC:TARGET[:toggle] ...] [--midi-channel omni|1..16]\n"
           "  Runs the whole rig over a mono or stereo WAV file at the file's own rate, in blocks of N\n"
           "  samples (default 128), and writes a 32-bit float stereo WAV at the same rate.\n"
           "  --set takes natural units: dB, 0..1, a choice index, or 0/1 for switches.\n"
           + stateOptionsHelp() + midiOptionsHelp() + assetOptionsHelp();
}

int runChainCommand (Arguments args)
{
    const auto options = parseChainOptions (args);
    const auto input = readWav (options.input);
    const auto midi = options.midiFile != juce::File() ? readMidiFile (options.midiFile) : std::vector<TimedMidiMessage> {};

    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    configureBuses (processor, input.samples.getNumChannels());
    setUpRig (processor, options.rig, input.sampleRate, options.blockSize);
    const auto output = options.midiFile != juce::File()
                            ? renderWithMidi (processor, input.samples, input.sampleRate, options.blockSize, midi)
                            : BlockRunner (processor, options.blockSize).run (input.samples, [&] (int) { processor.tellAudioThreadNotices(); });
    processor.releaseResources();

    writeWav (options.output, output, input.sampleRate);
    if (options.stateOut != juce::File())
        saveStateFile (processor, options.stateOut);
    return 0;
}
} // namespace rigforge::render
