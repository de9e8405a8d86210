#pragma once

// The whole-rig options the chain and snapshot commands share: --set, --state, --scene and the
// asset options, and the order in which a command applies them to a fresh processor.

#include "AssetOptions.h"
#include "MidiOptions.h"
#include "RenderTool.h"
#include "engine/RigforgeAudioProcessor.h"

namespace rigforge::render
{
struct RigOptions
{
    static constexpr int kNoScene = -1;

    juce::StringArray assignments;
    juce::File stateIn;
    int scene = kNoScene;
    AssetOptions assets;
    MidiOptions midi;
};

/** Takes `option` (and its value) when it is one of the whole-rig options; false otherwise. */
bool parseRigOption (const juce::String& option, Arguments& args, RigOptions& options);

/** Restores the state, applies the saved settings, loads the assets, selects the scene and sets
    the parameters, in that order, for a processor whose buses are already configured. Leaves the
    processor prepared for `sampleRate` and `blockSize`. */
void setUpRig (RigforgeAudioProcessor& processor, const RigOptions& options, double sampleRate, int blockSize);
} // namespace rigforge::render
