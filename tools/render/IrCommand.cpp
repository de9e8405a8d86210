/*
 * Renders a WAV file through the cabinet stage alone. It parses the options, reads the input, and
 * builds an IRProcessor either from a response file or from makeSyntheticCabIr. It then averages
 * the input's channels to one and runs the processor over them in blocks of the chosen size. The
 * result is written as one channel at the input's rate. The input is read before the response is
 * set up because the response needs the file's sample rate, and a load failure returns code 2
 * instead of throwing.
 */
#include "IrCommand.h"

#include "cabinet/IRProcessor.h"
#include "cabinet/SyntheticCabIr.h"
#include "engine/BlockRunner.h"

namespace rigforge::render
{
namespace
{
/** Load errors end the command with this code after the reader's own message. */
constexpr int kLoadErrorExitCode = 2;

// The options collected by parseIrOptions; an unset input or output stays a default juce::File,
// which the parser checks for.
struct IrOptions
{
    juce::String responsePath;
    bool synthetic = false;
    juce::File input, output;
    int blockSize = kDefaultBlockSize;
};

IrOptions parseIrOptions (Arguments& args)
{
    IrOptions options;
    while (! args.empty())
    {
        const auto option = args.next();
        // Options that takeCommonOption accepts go into the same struct first, so only what it
        // refuses reaches the checks below.
        if (takeCommonOption (option, args, options))
            continue;
        if (option == "--synthetic")
            options.synthetic = true;
        else if (option.startsWith ("--") || options.responsePath.isNotEmpty())
            throwUnknownOption (option);
        else
            options.responsePath = fileArgument (option).getFullPathName();
    }
    // Exactly one source is allowed: "--synthetic" with no file, or a file without "--synthetic".
    // Both given (true == true) and neither given (false == false) land here.
    if (options.synthetic == options.responsePath.isNotEmpty())
        throw ToolError ("ir needs either an impulse-response file or --synthetic (see --help)");
    if (options.input == juce::File() || options.output == juce::File())
        throw ToolError ("--in and --out are required (see --help)");
    return options;
}

/** The input's channels averaged into one, as the rig's input does. */
std::vector<float> monoMix (const juce::AudioBuffer<float>& samples)
{
    const int channels = samples.getNumChannels();
    std::vector<float> mono ((size_t) samples.getNumSamples(), 0.0f);
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < samples.getNumSamples(); ++i)
            mono[(size_t) i] += samples.getSample (channel, i) / (float) channels;
    return mono;
}
} // namespace

juce::String irCommandHelp()
{
    return "rigforge-render ir FILE.wav --in IN.wav --out OUT.wav [--block N]\n"
           "rigforge-render ir --synthetic --in IN.wav --out OUT.wav [--block N]\n"
           "  Runs only the cabinet stage: loads the impulse response (or the built-in synthetic cabinet),\n"
           "  prepares it at the input file's rate and convolves the input (channels averaged) in blocks\n"
           "  of N samples (default 128). Writes a 32-bit float mono WAV at the same rate.\n";
}

int runIrCommand (Arguments args)
{
    const auto options = parseIrOptions (args);
    const auto input = readWav (options.input);

    std::shared_ptr<IRProcessor> response;
    if (options.synthetic)
    {
        // The synthetic cabinet is given the block size and input rate directly; a null result
        // ends the command with the load error code.
        response = makeSyntheticCabIr (options.blockSize, input.sampleRate);
        if (response == nullptr)
            return kLoadErrorExitCode;
    }
    else
    {
        response = std::make_shared<IRProcessor>();
        if (! response->loadWav (options.responsePath)) // the reader has printed why
            return kLoadErrorExitCode;
        // Prepared only after a successful load, at the input file's rate, so the convolution runs
        // at the rate the samples were recorded at.
        response->prepare (options.blockSize, input.sampleRate);
    }

    const auto mono = monoMix (input.samples);
    // One output channel, as long as the mono mix, which the block runner fills in place.
    juce::AudioBuffer<float> output (1, (int) mono.size());
    // The input is split into blocks of at most blockSize samples, and each block's input and
    // output pointers go straight to the response's process call.
    runMonoInBlocks (mono.data(), output.getWritePointer (0), (int) mono.size(), options.blockSize,
                     [&] (const float* in, float* out, int n) { response->process (in, out, n); });
    writeWav (options.output, output, input.sampleRate);
    return 0;
}
} // namespace rigforge::render
