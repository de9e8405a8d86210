#pragma once

// How many scenes and EQ presets there are. `scene_preset` counts "Custom" as 0, then the factory
// scenes, then the user slots; `eq_preset` counts "Custom" as 0, then the presets.

namespace rigforge
{
inline constexpr int kNumFactoryScenes = 6;
inline constexpr int kNumUserSceneSlots = 8;
/** Scenes 1..kNumScenes: the factory scenes, then the user slots. */
inline constexpr int kNumScenes = kNumFactoryScenes + kNumUserSceneSlots;
/** The `scene_preset` index of user slot 1. */
inline constexpr int kFirstUserScene = kNumFactoryScenes + 1;
inline constexpr int kNumEqPresets = 6;
} // namespace rigforge
