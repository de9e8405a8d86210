#pragma once

// The six factory scenes and the six EQ presets built into the program, and how each is written
// into the parameters.

#include <array>

#include "content/scenes/SceneCounts.h"
#include "content/scenes/SceneParameters.h"

namespace rigforge
{
class FactoryScenes
{
public:
    /** Writes factory scene 1..6 into the parameters; any other index does nothing. */
    static void apply (SceneParameters& parameters, int sceneIndex);

    /** Sets the four bands of EQ preset 1..6 and a flat master; any other index does nothing. */
    static void applyEqPreset (SceneParameters& parameters, int presetIndex);

    /** All four bands and the master to 0 dB. */
    static void flattenEq (SceneParameters& parameters);

    /** Band gains (low, low-mid, high-mid, high) in dB of EQ preset 1..6. */
    static std::array<float, 4> eqPresetBands (int presetIndex);

    static juce::String sceneName (int sceneIndex);
    static bool isFactoryScene (int sceneIndex) noexcept { return sceneIndex >= 1 && sceneIndex <= kNumFactoryScenes; }
    static bool isEqPreset (int presetIndex) noexcept { return presetIndex >= 1 && presetIndex <= kNumEqPresets; }
};
} // namespace rigforge
