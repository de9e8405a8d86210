/*
 * Runs the model command in order: parse the arguments, read the input WAV, optionally switch on
 * the fast tanh, load the .nam model, and reset it for the file's rate and the block size. It then
 * runs the file through the model block by block and writes the first output channel. The input is
 * read before the model is loaded, so a bad WAV fails before any model work. Loader exceptions
 * become ToolError, so every failure reaches the user the same way.
 */
#include "ModelCommand.h"

#include <vector>

#include "engine/BlockRunner.h"
#include "nam/activations/ActivationRegistry.h"
#include "nam/loader/ModelLoader.h"

namespace rigforge::render
{
namespace
{

// An empty File marks a required argument not yet given; blockSize starts at the shared default.
struct ModelOptions
{
    juce::File model, input, output;
    int blockSize = kDefaultBlockSize;
    bool fastTanh = false;
};

ModelOptions parseModelOptions (Arguments& args)
{
    ModelOptions options;
    while (! args.empty())
    {
        const auto option = args.next();
        // Each option is offered to takeCommonOption first; only what it declines reaches the
        // checks below.
        if (takeCommonOption (option, args, options))
            continue;
        if (option == "--fast-tanh")
            options.fastTanh = true;
        else if (! option.startsWith ("--") && options.model == juce::File())
            options.model = fileArgument (option);
        else
            throwUnknownOption (option);
    }
    // The first bare argument became the model, and a second one went to throwUnknownOption like
    // any unknown option; all three files are required.
    if (options.model == juce::File() || options.input == juce::File() || options.output == juce::File())
        throw ToolError ("model needs FILE.nam, --in and --out (see --help)");
    return options;
}

std::unique_ptr<nam::DSP> loadModelOrFail (const juce::File& file)
{
    try
    {
        // The loader fills record as well as returning the model; this command does not use the
        // record.
        nam::ModelRecord record;
        return nam::loadModel (file.getFullPathName().toStdString(), record);
    }
    catch (const std::exception& error)
    {
        throw ToolError (error.what());
    }
}

/** Model input c reads file channel c; inputs beyond the file's channels hear silence. */
juce::AudioBuffer<float> runModel (nam::DSP& model, const juce::AudioBuffer<float>& in, int blockSize)
{
    const int total = in.getNumSamples();
    // The scratch buffers are allocated once at blockSize and never resized, so the raw pointers
    // gathered next stay valid for every block.
    std::vector<std::vector<double>> inputs ((size_t) model.inChannels(), std::vector<double> ((size_t) blockSize, 0.0));
    std::vector<std::vector<double>> outputs ((size_t) model.outChannels(), std::vector<double> ((size_t) blockSize, 0.0));
    std::vector<double*> inputPointers, outputPointers;
    for (auto& channel : inputs)
        inputPointers.push_back (channel.data());
    for (auto& channel : outputs)
        outputPointers.push_back (channel.data());

    juce::AudioBuffer<float> out (1, total);
    forEachBlock (total, blockSize, [&] (int start, int n) {
        // Every model input is refilled for each block; a stereo file feeding a one-input model
        // contributes only its channel 0.
        for (int c = 0; c < model.inChannels(); ++c)
            for (int i = 0; i < n; ++i)
                inputs[(size_t) c][(size_t) i] = c < in.getNumChannels() ? (double) in.getSample (c, start + i) : 0.0;
        model.process (inputPointers.data(), outputPointers.data(), n);
        for (int i = 0; i < n; ++i)
            out.setSample (0, start + i, (float) outputs[0][(size_t) i]);
    });
    return out;
}
} // namespace

juce::String modelCommandHelp()
{
    return "rigforge-render model FILE.nam --in IN.wav --out OUT.wav [--block N] [--fast-tanh]\n"
           "  Runs the bare model (no chain, no resampling) over a WAV file at the file's own rate, in\n"
           "  blocks of N samples (default 128), and writes its first output as a 32-bit float mono WAV.\n"
           "  --fast-tanh builds and runs the model with the fast tanh approximation, as the app does\n"
           "  for every model after the first.\n";
}

int runModelCommand (Arguments args)
{
    const auto options = parseModelOptions (args);
    const auto input = readWav (options.input);

    // The fast tanh is switched on before loading, so the model is built with it as well as run
    // with it.
    if (options.fastTanh)
        nam::enableFastTanh();
    auto model = loadModelOrFail (options.model);
    // reset receives the file's own rate and the block size before any processing; this command
    // never resamples.
    model->reset (input.sampleRate, options.blockSize);

    writeWav (options.output, runModel (*model, input.samples, options.blockSize), input.sampleRate);
    return 0;
}
} // namespace rigforge::render
