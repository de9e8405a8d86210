/*
 * Reads the whole-rig options and applies them to a processor in a fixed order: state, saved
 * settings, MIDI, assets, scene, then the --set assignments. Later steps override what earlier
 * ones restored.
 */
#include "RigOptions.h"

#include "ParameterSettings.h"
#include "StateOptions.h"
#include "content/scenes/SceneCounts.h"

namespace rigforge::render
{
bool parseRigOption (const juce::String& option, Arguments& args, RigOptions& options)
{
    // --set may repeat; each value is appended, and the values are applied in the order given.
    if (option == "--set")
        options.assignments.add (args.valueFor (option));
    else if (option == "--state")
        options.stateIn = fileArgument (args.valueFor (option));
    else if (option == "--scene")
        options.scene = args.intValueFor (option, 0, kNumScenes);
    else if (parseMidiOption (option, args, options.midi))
        return true;
    else
        return parseAssetOption (option, args, options.assets);
    return true;
}

void setUpRig (RigforgeAudioProcessor& processor, const RigOptions& options, double sampleRate, int blockSize)
{
    // The loaders build for the render's rate, so the processor is prepared before each load.
    if (options.stateIn != juce::File())
    {
        processor.prepareToPlay (sampleRate, blockSize);
        restoreStateFile (processor, options.stateIn);
    }
    applySavedSettings (processor, options.assignments);
    applyMidiOptions (processor, options.midi);
    if (options.assets.any())
    {
        processor.prepareToPlay (sampleRate, blockSize);
        loadAssets (processor, options.assets);
    }
    if (options.scene != RigOptions::kNoScene)
        selectScene (processor, options.scene);
    // Applied again after the scene and asset loads, so the command line's values are the ones
    // left standing.
    for (const auto& assignment : options.assignments)
        applySetting (processor, assignment);

    // Even when neither a state nor assets prepared it above, the processor ends up prepared for
    // this rate and block size.
    processor.prepareToPlay (sampleRate, blockSize);
}
} // namespace rigforge::render
