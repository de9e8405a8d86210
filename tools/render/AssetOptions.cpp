/*
 * Reads the asset options from the command line and then loads them into a RigforgeAudioProcessor
 * in a fixed order: the model first, then an impulse response or the synthetic cabinet, then a
 * cabinet model, then an explicit cabinet type, and last the auto-level line. parseAssetOption
 * rejects conflicting pairs as soon as both have been seen. Each asynchronous load is followed by
 * a blocking wait in finishLoad, so each status line printed belongs to the load just finished.
 * Any failure ends the command as a ToolError.
 */
#include "AssetOptions.h"

#include "AutoLevelCommand.h"
#include "content/assets/DefaultModel.h"

namespace rigforge::render
{
namespace
{
// Two minutes, used for every wait. A wait that runs out is reported without the processor's
// status.
constexpr int kLoadTimeoutMs = 120000;

// Matching is exact, so "IR" or "Nam" is rejected.
int cabModeFromName (const juce::String& name)
{
    if (name == "none")
        return cabModeNone;
    if (name == "ir")
        return cabModeIr;
    if (name == "nam")
        return cabModeNam;
    throw ToolError ("--cab-mode takes none, ir or nam, not \"" + name.toStdString() + "\"");
}

/** Waits for the load of `kind` just started and prints its status; a failure ends the command
    with that status. */
void finishLoad (RigforgeAudioProcessor& processor, AssetKind kind)
{
    // A false return within the timeout ends the command. The status is read only after the wait,
    // so it describes the finished load.
    if (! processor.waitForAssetLoads (kLoadTimeoutMs))
        throw ToolError ("a load did not finish in time");
    const auto status = processor.getStatusMessage();
    // Only a failure of this asset kind ends the command, and the processor's status becomes the
    // error text.
    if (processor.getLoadOutcome (kind) == LoadOutcome::failed)
        throw ToolError (status.toStdString());
    printStatus (status);
}

/** The auto-level the rig plays with: a cabinet loaded after the model measures it again. */
void printAutoLevel (RigforgeAudioProcessor& processor)
{
    auto& state = processor.getRigState();
    AutoLevelResult result;
    {
        // The last auto-level result is copied under the rig state's lock and printed after the
        // lock is released.
        const StateLock::ScopedLockType lock (state.stateLock);
        result = state.assets.lastAutoLevelResult;
    }
    printStatus (describeAutoLevelForTool (result));
}

void loadModel (RigforgeAudioProcessor& processor, const AssetOptions& options)
{
    // parseAssetOption never lets both of these be set, so the choice here is unambiguous.
    const auto file = options.defaultModel ? getDefaultModelFile() : options.model;
    processor.loadModelAsync (file.getFullPathName(), {}, false);
    finishLoad (processor, AssetKind::model);
}

void loadCabinet (RigforgeAudioProcessor& processor, const AssetOptions& options)
{
    // An impulse response and the synthetic cabinet exclude each other. A cabinet model below is
    // loaded independently of both, and the --cab-mode handling in loadAssets decides which
    // cabinet type is used.
    if (options.impulseResponse != juce::File())
    {
        processor.loadIrAsync (options.impulseResponse.getFullPathName(), {}, false, true);
        finishLoad (processor, AssetKind::impulseResponse);
    }
    else if (options.syntheticCabinet)
    {
        // The built-in cabinet has no asynchronous load and so no status from the processor, which
        // is why its line is printed by hand.
        processor.installDefaultCab();
        processor.setCabMode (cabModeIr);
        printStatus ("Cab sim: Default");
    }
    if (options.cabinetModel != juce::File())
    {
        processor.loadCabNamAsync (options.cabinetModel.getFullPathName(), {}, false, true);
        finishLoad (processor, AssetKind::cabinetModel);
    }
}
} // namespace

// True when any asset option was given, including --cab-mode on its own.
bool AssetOptions::any() const noexcept
{
    return model != juce::File() || impulseResponse != juce::File() || cabinetModel != juce::File() || defaultModel
           || syntheticCabinet || cabMode.has_value();
}

// An option that is not an asset option returns false without taking a value, so the caller can
// try other parsers. A repeated file option replaces the earlier one.
bool parseAssetOption (const juce::String& option, Arguments& args, AssetOptions& options)
{
    if (option == "--model")
        options.model = fileArgument (args.valueFor (option));
    else if (option == "--default-model")
        options.defaultModel = true;
    else if (option == "--ir")
        options.impulseResponse = fileArgument (args.valueFor (option));
    else if (option == "--synthetic-cab")
        options.syntheticCabinet = true;
    else if (option == "--cab-model")
        options.cabinetModel = fileArgument (args.valueFor (option));
    else if (option == "--cab-mode")
        options.cabMode = cabModeFromName (args.valueFor (option));
    else
        return false;

    // The conflict checks run after every accepted option, so a conflict is caught whichever of
    // the two options comes first.
    if (options.defaultModel && options.model != juce::File())
        throw ToolError ("--model and --default-model exclude each other");
    if (options.syntheticCabinet && options.impulseResponse != juce::File())
        throw ToolError ("--ir and --synthetic-cab exclude each other");
    return true;
}

void loadAssets (RigforgeAudioProcessor& processor, const AssetOptions& options)
{
    // Decided before any load, so both the model load and the auto-level line follow the same
    // choice.
    const bool withModel = options.defaultModel || options.model != juce::File();
    if (withModel)
        loadModel (processor, options);
    loadCabinet (processor, options);
    // Applied after the cabinet loads, so it overrides the type set there; for example,
    // --synthetic-cab sets IR.
    if (options.cabMode)
    {
        processor.setCabMode (*options.cabMode);
        printStatus (processor.getStatusMessage());
    }
    // Printed after the cabinet so that the level shown is the one measured with the cabinet that
    // plays.
    if (withModel)
        printAutoLevel (processor);
}

juce::String assetOptionsHelp()
{
    return "  --model FILE.nam | --default-model   the amplifier model (the default model is the one the\n"
           "                                       application ships); a model that needs a cabinet gets\n"
           "                                       the built-in one unless a cabinet option follows.\n"
           "  --ir FILE.wav | --synthetic-cab      an impulse-response cabinet (cabinet type IR).\n"
           "  --cab-model FILE.nam                 a cabinet model (cabinet type NAM).\n"
           "  --cab-mode none|ir|nam               the cabinet type, set last.\n"
           "  Files load as in the application; each load prints one status line, then the auto-level\n"
           "  the rig plays with (measured with the cabinet that plays), and a failed load ends the tool\n"
           "  with exit code 2.\n";
}
} // namespace rigforge::render
