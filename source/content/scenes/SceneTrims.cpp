/*
 * Resets and looks up the trims. Scene N (1..14) maps to array entry N-1 in both arrays.
 * outputTrimDb combines the selected scene's clamped trim and match trim, or returns the custom
 * trim for "Custom".
 */
#include "content/scenes/SceneTrims.h"

#include <algorithm>

namespace rigforge
{
void SceneTrims::resetAll() noexcept
{
    resetSceneTrims();
    custom.store (0.0f);
}

void SceneTrims::resetSceneTrims() noexcept
{
    for (int i = 0; i < (int) trims.size(); ++i)
    {
        // Entries 0..5 are factory scenes 1..6 and take their defaults; entries 6..13 are user
        // slots and take 0.
        trims[(size_t) i].store (i < kNumFactoryScenes ? kDefaultFactoryTrimsDb[(size_t) i] : 0.0f);
        matchTrims[(size_t) i].store (0.0f);
    }
}

std::atomic<float>* SceneTrims::sceneTrim (int sceneIndex) noexcept
{
    // For example, scene 14 gives entry 13, while 0 or 15 gives nullptr.
    return sceneIndex >= 1 && sceneIndex <= (int) trims.size() ? &trims[(size_t) sceneIndex - 1] : nullptr;
}

std::atomic<float>* SceneTrims::matchTrim (int sceneIndex) noexcept
{
    return sceneIndex >= 1 && sceneIndex <= (int) matchTrims.size() ? &matchTrims[(size_t) sceneIndex - 1] : nullptr;
}

float SceneTrims::outputTrimDb (int sceneIndex) const noexcept
{
    if (sceneIndex <= 0)
        return custom.load();
    if (sceneIndex > (int) trims.size())
        return 0.0f;

    const auto clampTrim = [] (float dB) { return std::clamp (dB, -kTrimLimitDb, kTrimLimitDb); };
    // Each part is clamped on its own; for example, a trim of 25 and a match trim of -3 give 20 +
    // (-3) = 17 dB.
    return clampTrim (trims[(size_t) sceneIndex - 1].load()) + clampTrim (matchTrims[(size_t) sceneIndex - 1].load());
}
} // namespace rigforge
