#pragma once

// `--state`, `--save-state` and `--scene`: render with a saved rig, keep the rig a render used,
// and pick a scene the way the scene selector does.

#include "RenderTool.h"
#include "engine/RigforgeAudioProcessor.h"

namespace rigforge::render
{
/** Restores a state block (as getStateInformation writes it, or a standalone state file) and waits
    for the loads it starts. A file that is not a state, or a load that fails, is a ToolError. */
void restoreStateFile (RigforgeAudioProcessor& processor, const juce::File& file);

/** Moves the scene selector to `sceneIndex` and lets the scene watcher apply and settle it. */
void selectScene (RigforgeAudioProcessor& processor, int sceneIndex);

/** Writes the processor's state block to `file`, replacing it atomically. */
void saveStateFile (RigforgeAudioProcessor& processor, const juce::File& file);

juce::String stateOptionsHelp();
} // namespace rigforge::render
