#pragma once

// The processor's 54 parameters: their IDs, names, ranges, steps and defaults, in host order.

#include <juce_audio_processors/juce_audio_processors.h>

namespace rigforge
{
juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout();

/** Scene names as the `scene_preset` choice lists them: "Custom", six factory scenes, eight user slots. */
juce::StringArray scenePresetChoices();

/** "Custom" and the six EQ presets, as the `eq_preset` choice lists them. */
juce::StringArray eqPresetChoices();
} // namespace rigforge
