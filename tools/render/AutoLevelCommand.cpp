/*
 * Runs the auto-level computation for one model file without an audio processor. Options are
 * parsed first, allowing one positional model path and at most one cabinet. The model is then
 * loaded straight through nam::loadModel, and any cabinet file is test-loaded so that a bad one is
 * reported instead of ignored. The model is reset for the chosen rate and block size before
 * computeAutoLevel renders through it. The result goes to standard output in the same "Auto
 * level:" form the other commands print.
 */
#include "AutoLevelCommand.h"

#include <iostream>

#include "cabinet/IRProcessor.h"
#include "content/assets/ModelRateConversion.h"
#include "content/parameters/ParameterTable.h"
#include "content/autolevel/SyntheticCabLevelling.h"
#include "nam/loader/ModelLoader.h"

namespace rigforge::render
{
namespace
{
constexpr int kDefaultRate = 48000;
// The range --rate accepts, inclusive at both ends.
constexpr int kMinimumRate = 8000;
constexpr int kMaximumRate = 768000;
constexpr int kDefaultMeasurementBlock = 512;

struct AutoLevelOptions
{
    juce::File model;
    juce::File impulseResponse, cabModel;
    bool syntheticCab = false;
    int rate = kDefaultRate;
    int blockSize = kDefaultMeasurementBlock;
    // Zero means no trim.
    float cabTrimDb = 0.0f;
};

/** "-18 to 12" or "-18 and 12": the cab trim parameter's range. */
std::string cabTrimRangeText (const char* joiner)
{
    // Built from the parameter's limits, so the help text and the error messages follow any change
    // to the range.
    return (juce::String (kCabTrimMinDb) + " " + joiner + " " + juce::String (kCabTrimMaxDb)).toStdString();
}

float parseCabTrim (const juce::String& text)
{
    // The text is trimmed before parsing. strtod must consume the whole string, so "3dB" and an
    // empty value are rejected. It does parse "inf" and "nan", which isfinite then rejects.
    const auto utf8 = text.trim().toStdString();
    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);
    if (utf8.empty() || end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        throw ToolError ("--cab-trim needs a number of dB, got \"" + utf8 + "\"");
    // Both limits are inclusive.
    if (value < kCabTrimMinDb || value > kCabTrimMaxDb)
        throw ToolError ("--cab-trim must be between " + cabTrimRangeText ("and") + " dB");
    return (float) value;
}

AutoLevelOptions parseAutoLevelOptions (Arguments& args)
{
    AutoLevelOptions options;
    // Every cabinet option is counted, including repeats, so "--ir a.wav --ir b.wav" also fails
    // with "choose one cabinet".
    int cabinets = 0;
    while (! args.empty())
    {
        const auto option = args.next();
        if (option == "--ir" || option == "--cab-model" || option == "--synthetic-cab")
            ++cabinets;

        if (option == "--ir")
            options.impulseResponse = fileArgument (args.valueFor (option));
        else if (option == "--cab-model")
            options.cabModel = fileArgument (args.valueFor (option));
        else if (option == "--synthetic-cab")
            options.syntheticCab = true;
        else if (option == "--rate")
            options.rate = args.intValueFor (option, kMinimumRate, kMaximumRate);
        else if (option == "--block")
            options.blockSize = args.intValueFor (option, 1, kMaximumBlockSize);
        else if (option == "--cab-trim")
            options.cabTrimDb = parseCabTrim (args.valueFor (option));
        else if (option.startsWith ("--") || options.model != juce::File())
            throw ToolError ("unknown option \"" + option.toStdString() + "\" (see --help)");
        else
            options.model = fileArgument (option);
    }
    if (options.model == juce::File())
        throw ToolError ("autolevel needs a model file (see --help)");
    if (cabinets > 1)
        throw ToolError ("choose one cabinet: --ir, --synthetic-cab or --cab-model");
    return options;
}

// A missing file, a null model and any std::exception from the loader all become ToolErrors
// carrying failurePrefix. A ToolError thrown inside the try is rethrown as is, before the general
// handler can add the prefix a second time.
std::unique_ptr<nam::DSP> loadOrFail (const juce::File& file, const char* failurePrefix)
{
    if (! file.existsAsFile())
        throw ToolError (std::string (failurePrefix) + "file not found: " + file.getFullPathName().toStdString());
    try
    {
        // Filled in by the loader but not read here.
        nam::ModelRecord record;
        auto model = nam::loadModel (file.getFullPathName().toStdString(), record);
        if (model == nullptr)
            throw ToolError (std::string (failurePrefix) + "unsupported or invalid NAM file");
        return model;
    }
    catch (const ToolError&)
    {
        throw;
    }
    catch (const std::exception& error)
    {
        throw ToolError (std::string (failurePrefix) + error.what());
    }
}

/** Levelling ignores a cabinet that does not load; the player asked for this one, so say so. */
void checkCabinet (const AutoLevelOptions& options)
{
    if (options.impulseResponse != juce::File())
    {
        // A throwaway IRProcessor used only to see whether the file loads.
        IRProcessor response;
        if (! options.impulseResponse.existsAsFile())
            throw ToolError ("IR load failed: file not found: " + options.impulseResponse.getFullPathName().toStdString());
        if (! response.loadWav (options.impulseResponse.getFullPathName()))
            throw ToolError ("IR load failed: unreadable or unsupported file");
    }
    if (options.cabModel != juce::File())
        loadOrFail (options.cabModel, "Cab NAM load failed: ");
}

juce::String cabinetDescription (const AutoLevelOptions& options)
{
    if (options.impulseResponse != juce::File())
        return "ir " + options.impulseResponse.getFileName();
    if (options.cabModel != juce::File())
        return "nam " + options.cabModel.getFileName();
    return options.syntheticCab ? "synthetic-ir" : "none";
}
} // namespace

juce::String describeAutoLevelForTool (const AutoLevelResult& result)
{
    return "Auto level: " + describeAutoLevel (result);
}

juce::String autoLevelCommandHelp()
{
    return "rigforge-render autolevel FILE.nam [--ir FILE.wav | --synthetic-cab | --cab-model FILE.nam]\n"
           "                          [--rate R] [--block N] [--cab-trim DB]\n"
           "  Computes the model's auto-level gain as loading it would: renders the test phrase through\n"
           "  the model (and the cabinet) at R Hz (default 48000) in blocks of N samples (default 512) and\n"
           "  prints where the gain came from, the loudness the file states, the measured level and the\n"
           "  final gain. --cab-trim (" + cabTrimRangeText ("to") + " dB) trims an impulse-response file.\n";
}

int runAutoLevelCommand (Arguments args)
{
    const auto options = parseAutoLevelOptions (args);
    auto model = loadOrFail (options.model, "Model load failed: ");
    checkCabinet (options);

    // As the model loader does before levelling: reset for the host geometry.
    model->reset (options.rate, maximumModelBlock (model->expectedSampleRate(), options.rate, options.blockSize));

    // Generated at the render rate only for --synthetic-cab. Otherwise the vector stays empty and
    // computeAutoLevel gets a null pointer.
    std::vector<float> syntheticSamples;
    if (options.syntheticCab)
        syntheticSamples = autolevel::syntheticCabSamplesForLevelling (options.rate);

    // An absent cabinet is passed as an empty path.
    const auto result = computeAutoLevel (options.rate, *model, options.model.getFullPathName(),
                                          options.impulseResponse != juce::File() ? options.impulseResponse.getFullPathName() : juce::String(),
                                          options.cabModel != juce::File() ? options.cabModel.getFullPathName() : juce::String(),
                                          options.blockSize, options.syntheticCab ? &syntheticSamples : nullptr, options.cabTrimDb);

    // Written to standard output; std::endl flushes it.
    std::cout << "model: " << options.model.getFileName() << "\n"
              << "cab: " << cabinetDescription (options) << "\n"
              << describeAutoLevelForTool (result) << std::endl;
    return 0;
}
} // namespace rigforge::render
