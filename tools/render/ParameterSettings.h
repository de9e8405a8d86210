#pragma once

// `--set ID=VALUE`: sets a parameter in natural units (dB, 0..1, choice index, 0/1) through
// its own range, or a saved setting by its saved name (switches 0/1, the expander threshold in
// dB), refusing unknown IDs and values outside the range.

#include "engine/RigforgeAudioProcessor.h"

namespace rigforge::render
{
/** Applies one "ID=VALUE" assignment; throws ToolError for an unknown ID or a bad value. */
void applySetting (RigforgeAudioProcessor& processor, const juce::String& assignment);

/** Applies only the assignments of saved settings (ignoring parameters); the chain command runs
    them before its loads, so that a load levels the model as the player's settings say. */
void applySavedSettings (RigforgeAudioProcessor& processor, const juce::StringArray& assignments);

/** The IDs `--set` accepts, for --help. */
juce::String describeSettableIds (RigforgeAudioProcessor& processor);
} // namespace rigforge::render
