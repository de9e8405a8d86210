/*
 * Runs the whole rig over a WAV file: parse the options, read the input and optional MIDI, set up
 * an isolated processor, render with ChainRender, write a float WAV, print the summary and
 * optionally save the state. ChainRender first sizes its output for the input plus the longest
 * tail allowed, then fills it through keep from playInput and playTail in that order, since the
 * tail starts counting at the end of the input. Finally it trims the output to the frames actually
 * written. The processor's resources are released before the output is written, but the processor
 * stays alive for saveStateFile.
 */
#include "ChainCommand.h"

#include "MidiOptions.h"
#include "ProcessorSetup.h"
#include "RenderProgress.h"

#include "RigOptions.h"
#include "StateOptions.h"
#include "engine/BlockRunner.h"
#include "engine/RigforgeAudioProcessor.h"

namespace rigforge::render
{
namespace
{
// The upper limit for a fixed tail, and the cap on how long an automatic tail may play.
constexpr double kMaximumTailSeconds = 30.0;
constexpr float kQuietDbfs = -90.0f;
constexpr double kQuietSeconds = 0.1;

/** --tail: a fixed number of seconds after the input, or until the rig has gone quiet. */
struct TailOption
{
    bool automatic = false;
    double seconds = 0.0;
};

struct ChainOptions
{
    juce::File input, output;
    int blockSize = kDefaultBlockSize;
    juce::File stateOut;
    TailOption tail;
    juce::File midiFile;
    RigOptions rig;
};

// "auto" returns the 30 s cap with automatic set. Otherwise the text must have at least one digit,
// only digits and dots, and at most one dot. So "2", "2.5" and ".5" pass, and "-1", "1e1", "." and
// "2.5.1" fail. 30 is accepted but 30.01 is not.
TailOption parseTail (const juce::String& option, Arguments& args)
{
    const auto text = args.valueFor (option).trim();
    if (text == "auto")
        return { true, kMaximumTailSeconds };
    const auto seconds = text.getDoubleValue();
    const auto isNumber = text.containsAnyOf ("0123456789") && text.containsOnly ("0123456789.") && text.indexOfChar ('.') == text.lastIndexOfChar ('.');
    if (! isNumber || seconds > kMaximumTailSeconds)
        throw ToolError (option.toStdString() + " takes seconds from 0 to " + juce::String ((int) kMaximumTailSeconds).toStdString()
                         + ", or auto, not \"" + text.toStdString() + "\"");
    return { false, seconds };
}

/** Plays the input, then silence for the tail, block by block; gathers the summary as it goes. */
class ChainRender
{
public:
    ChainRender (RigforgeAudioProcessor& p, const AudioData& in, int blockSize, const TailOption& tailOption,
                 const std::vector<TimedMidiMessage>& midiMessages)
        : processor (p), input (in), runner (p, blockSize), silence (1, blockSize), tail (tailOption), midi (midiMessages)
    {
        silence.clear();
        summary.sampleRate = input.sampleRate;
        summary.inputFrames = input.samples.getNumSamples();
        // For example, 2.5 s at 44100 Hz gives 110250 frames.
        maximumTail = (juce::int64) std::llround (tail.seconds * input.sampleRate);
        output.setSize (processor.getTotalNumOutputChannels(), (int) (summary.inputFrames + maximumTail));
        output.clear();
    }

    juce::AudioBuffer<float> run()
    {
        // An automatic tail's length is unknown ahead of time, so the progress total counts only
        // the input for it.
        ProgressBar progress (input.sampleRate, summary.inputFrames + (tail.automatic ? 0 : maximumTail));
        playInput (progress);
        playTail (progress);
        progress.finish (written);
        // Whatever was written beyond the input, which is zero when the tail stopped at once or
        // was zero seconds long.
        summary.tailFrames = written - summary.inputFrames;
        // Passing true keeps the existing samples while trimming the unused space reserved for the
        // tail.
        output.setSize (output.getNumChannels(), (int) written, true);
        return std::move (output);
    }

    const RenderSummary& getSummary() const noexcept { return summary; }

private:
    /** The input, block by block. A block is cut where a MIDI message falls, so each message
        arrives at the start of the block that begins at its time and the rig sounds the same in
        blocks of any size; messages due after the input are not played. */
    void playInput (ProgressBar& progress)
    {
        const auto* const* channels = input.samples.getArrayOfReadPointers();
        const auto numChannels = input.samples.getNumChannels();
        const auto numFrames = summary.inputFrames;
        // A message's time is rounded to the nearest frame: 0.5 s at 48000 Hz is frame 24000.
        const auto frameOf = [this] (size_t index) { return (juce::int64) std::llround (midi[index].seconds * input.sampleRate); };
        size_t next = 0;
        for (juce::int64 start = 0; start < numFrames;)
        {
            // Every message due at or before this block's start is queued at offset 0, including
            // messages timed before zero.
            for (; next < midi.size() && frameOf (next) <= start; ++next)
                runner.nextBlockMidi().addEvent (midi[next].bytes, midi[next].size, 0);
            auto n = std::min<juce::int64> (runner.blockSize(), numFrames - start);
            // After the loop above, the next message lies after start, so n is at least 1. For
            // example, with 128-sample blocks and a message at frame 50, the first block is 50
            // frames long and the message opens the next one.
            if (next < midi.size())
                n = std::min (n, frameOf (next) - start);
            keep (runner.playBlock (channels, numChannels, (int) start, (int) n), (int) n);
            progress.update (written);
            start += n;
        }
    }

    /** Silence until the tail's length, or (auto) until the output has stayed below -90 dBFS
        for 100 ms, counted sample by sample so that the length does not follow the blocks. */
    void playTail (ProgressBar& progress)
    {
        const auto quietLevel = juce::Decibels::decibelsToGain (kQuietDbfs);
        const auto quietNeeded = (juce::int64) std::llround (kQuietSeconds * input.sampleRate);
        juce::int64 quietRun = 0;
        const auto end = summary.inputFrames + maximumTail;
        while (written < end)
        {
            // The last block shrinks to the frames left before the end. With a fixed zero tail,
            // end equals the input length and the loop never runs.
            const auto n = (int) std::min<juce::int64> (runner.blockSize(), end - written);
            const auto& played = runner.playBlock (silence.getReadPointer (0), n);
            int kept = n;
            if (tail.automatic)
                for (int i = 0; i < n; ++i)
                {
                    bool quiet = true;
                    for (int channel = 0; channel < played.getNumChannels(); ++channel)
                        quiet = quiet && std::abs (played.getSample (channel, i)) < quietLevel;
                    // The run carries across blocks and restarts at any loud sample. At 48000 Hz
                    // it needs 4800 quiet samples in a row.
                    quietRun = quiet ? quietRun + 1 : 0;
                    if (quietRun >= quietNeeded)
                    {
                        // The kept frames end with the sample that completes the run.
                        kept = i + 1;
                        break;
                    }
                }
            keep (played, kept);
            progress.update (written);
            // The second test covers a run that completes on a block's last sample, where kept
            // equals n.
            if (kept < n || (tail.automatic && quietRun >= quietNeeded))
                return;
        }
    }

    void keep (const juce::AudioBuffer<float>& played, int n)
    {
        // Only the output buffer's channels are copied from the played block.
        for (int channel = 0; channel < output.getNumChannels(); ++channel)
            output.copyFrom (channel, (int) written, played, channel, 0, n);
        summary.addWritten (played.getArrayOfReadPointers(), output.getNumChannels(), n);
        // Each block's meter reading is compared with the largest so far, so the summary reports
        // the loudest block.
        summary.peakBeforeLimiterDb = std::max (summary.peakBeforeLimiterDb, processor.getReadouts().outputMeterDb.load());
        processor.tellAudioThreadNotices();
        written += n;
    }

    RigforgeAudioProcessor& processor;
    const AudioData& input;
    BlockRunner runner;
    juce::AudioBuffer<float> silence;
    TailOption tail;
    const std::vector<TimedMidiMessage>& midi;
    juce::int64 maximumTail = 0;
    juce::AudioBuffer<float> output;
    juce::int64 written = 0;
    RenderSummary summary;
};

ChainOptions parseChainOptions (Arguments& args)
{
    ChainOptions options;
    while (! args.empty())
    {
        const auto option = args.next();
        // Common options are tried first, then rig options, and only then the options of this
        // command.
        if (takeCommonOption (option, args, options) || parseRigOption (option, args, options.rig))
            continue;
        if (option == "--save-state")
            options.stateOut = fileArgument (args.valueFor (option));
        else if (option == "--tail")
            options.tail = parseTail (option, args);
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
    return "rigforge-render --in IN.wav --out OUT.wav [--block N] [--tail SECONDS|auto] [--set ID=VALUE ...]\n"
           "                [--state FILE] [--scene N] [--save-state FILE]\n"
           "                [--midi FILE.mid] [--midi-map CC:TARGET[:toggle] ...] [--midi-channel omni|1..16]\n"
           "  Runs the whole rig over a mono or stereo WAV file at the file's own rate, in blocks of N\n"
           "  samples (default 128), and writes a 32-bit float stereo WAV at the same rate.\n"
           "  --tail SECONDS (0 to 30, default 0) plays that much silence after the input, so that delay\n"
           "  and reverb ring out; --tail auto plays on until the output has stayed below -90 dBFS for\n"
           "  100 ms (at most 30 s). A render of more than 5 s shows a progress bar when standard error\n"
           "  is a terminal; every render ends with a summary line: length, peak, the limiter, clipping.\n"
           "  --set takes natural units: dB, 0..1, a choice index, or 0/1 for switches.\n"
           + stateOptionsHelp() + midiOptionsHelp() + assetOptionsHelp();
}

int runChainCommand (Arguments args)
{
    const auto options = parseChainOptions (args);
    const auto input = readWav (options.input);
    const auto midi = options.midiFile != juce::File() ? readMidiFile (options.midiFile) : std::vector<TimedMidiMessage> {};

    // The buses are set for the input's channel count before the rig is set up for the input's
    // rate and block size.
    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    configureBuses (processor, input.samples.getNumChannels());
    setUpRig (processor, options.rig, input.sampleRate, options.blockSize);
    ChainRender render (processor, input, options.blockSize, options.tail, midi);
    const auto output = render.run();
    processor.releaseResources();

    // Written at the input's own rate.
    writeWav (options.output, output, input.sampleRate);
    printStatus (render.getSummary().describe());
    if (options.stateOut != juce::File())
        saveStateFile (processor, options.stateOut);
    return 0;
}
} // namespace rigforge::render
