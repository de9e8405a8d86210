/*
 * Runs the tuner command. It reads a WAV file and runs an isolated processor with the tuner
 * parameter on over it, block by block. After each block it prints a line to standard output if
 * the tuner's analysis count has moved since the last check. That count is the only link between
 * the block loop and the output. One forced analysis after the loop catches an analysis still in
 * progress.
 */
#include "TunerCommand.h"

#include <cstdio>
#include <iostream>

#include "ProcessorSetup.h"
#include "content/parameters/ParameterIds.h"
#include "engine/BlockRunner.h"
#include "engine/RigforgeAudioProcessor.h"

namespace rigforge::render
{
namespace
{

struct TunerOptions
{
    juce::File input;
    int blockSize = kDefaultBlockSize;
};

TunerOptions parseTunerOptions (Arguments& args)
{
    TunerOptions options;
    while (! args.empty())
    {
        const auto option = args.next();
        // TunerOptions has no output field, so only --in and --block are taken and --out is an
        // unknown option.
        if (! takeCommonOption (option, args, options))
            throwUnknownOption (option);
    }
    if (options.input == juce::File())
        throw ToolError ("--in is required (see --help)");
    return options;
}

juce::String noteName (int midiNote)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // The double modulo keeps the pitch class in 0 to 11 for negative notes. Note 60 gives class 0
    // and octave 4, so "C4"; note -1 gives class 11 and octave (-1 - 11) / 12 - 1 = -2, so "B-2".
    const int pitchClass = ((midiNote % 12) + 12) % 12;
    const int octave = (midiNote - pitchClass) / 12 - 1;
    return juce::String (names[pitchClass]) + juce::String (octave);
}

/** "time note midi cents confidence", with "-" for the note, MIDI note and cents when no note
    is valid. */
std::string describe (double seconds, const rigforge::TunerReadout& readout)
{
    // 128 bytes holds these fixed-width fields; snprintf truncates rather than overflows.
    char line[128];
    if (readout.noteValid)
        std::snprintf (line, sizeof (line), "%.3f %s %d %+.2f %.3f", seconds, noteName (readout.note).toRawUTF8(),
                       readout.note, (double) readout.cents, (double) readout.confidence);
    else
        std::snprintf (line, sizeof (line), "%.3f - - - %.3f", seconds, (double) readout.confidence);
    return line;
}
} // namespace

juce::String tunerCommandHelp()
{
    return "rigforge-render tuner --in IN.wav [--block N]\n"
           "  Runs the rig with the tuner on over a mono or stereo WAV file in blocks of N samples\n"
           "  (default 128) and prints one line per tuner analysis (about 24 per second):\n"
           "  time in seconds, note name with octave, MIDI note, cents and confidence as the tuner\n"
           "  shows them, or \"-\" for the note, MIDI note and cents when no note is found.\n";
}

int runTunerCommand (Arguments args)
{
    const auto options = parseTunerOptions (args);
    const auto input = readWav (options.input);
    // Written as a negated comparison so that a NaN rate is refused too.
    if (! (input.sampleRate > 0.0))
        throw ToolError ("the input has no sample rate: " + options.input.getFullPathName().toStdString());

    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    configureBuses (processor, input.samples.getNumChannels());
    // The tuner is switched on before preparing, so it runs from the first block.
    processor.setParameterValue (ParamIDs::tunerOn, 1.0f);
    processor.prepareToPlay (input.sampleRate, options.blockSize);

    std::cout << "# time_s note midi cents confidence\n";
    // Starts from the current count, so only analyses made while the file plays are printed.
    int analyses = processor.getTunerAnalysisCount();
    const auto printNewAnalysis = [&] (int played) {
        if (const int count = processor.getTunerAnalysisCount(); count != analyses)
        {
            analyses = count;
            // The time is the end of the block in which the count moved, for example 4800 samples
            // at 48000 Hz gives 0.100.
            std::cout << describe (played / input.sampleRate, processor.getTunerReadout()) << "\n";
        }
    };
    BlockRunner (processor, options.blockSize).run (input.samples, printNewAnalysis);
    // An analysis that started in the last blocks (short blocks spread it over four) ends here.
    processor.finishTunerAnalysis();
    // Called with the whole length, so a final analysis is stamped at the file's end.
    printNewAnalysis (input.samples.getNumSamples());
    processor.releaseResources();
    std::cout.flush();
    return 0;
}
} // namespace rigforge::render
