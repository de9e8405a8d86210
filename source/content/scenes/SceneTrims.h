#pragma once

// The scene output trims: one trim and one level-match trim per factory scene and user slot, and
// the custom trim used while no scene is selected. The audio thread reads them every block and
// level matching writes match trims from the audio thread, so each is an atomic float in dB.

#include <array>
#include <atomic>

#include "content/scenes/SceneCounts.h"

namespace rigforge
{
class SceneTrims
{
public:
    static constexpr float kTrimLimitDb = 20.0f;
    /** Balanced for the default model with the built-in cabinet: every factory scene plays within
        1 dB of the first, measured as level matching measures. A state saved before factory trims
        were stored (scene-preset version 10 or less) restores these. */
    static constexpr std::array<float, kNumFactoryScenes> kDefaultFactoryTrimsDb { 4.8f, 5.4f, 1.8f, 9.3f, 3.0f, 0.9f };

    SceneTrims() { resetAll(); }

    /** Factory trims back to their defaults; user trims, match trims and the custom trim to 0. */
    void resetAll() noexcept;

    /** As resetAll, but the custom trim keeps its value (a restored state does not carry it). */
    void resetSceneTrims() noexcept;

    /** Scene trim of scene 1..14; nullptr for any other index. */
    std::atomic<float>* sceneTrim (int sceneIndex) noexcept;
    std::atomic<float>* matchTrim (int sceneIndex) noexcept;
    std::atomic<float>& customTrim() noexcept { return custom; }

    /** The gain in dB that the output stage applies for `scene_preset` (rounded): the custom trim
        alone (not clamped) for 0 or below, the scene trim plus the match trim, each clamped to
        ±20 dB, for 1..14, and 0 dB for anything higher. */
    float outputTrimDb (int sceneIndex) const noexcept;

private:
    std::array<std::atomic<float>, kNumScenes> trims;
    std::array<std::atomic<float>, kNumScenes> matchTrims;
    std::atomic<float> custom { 0.0f };
};
} // namespace rigforge
