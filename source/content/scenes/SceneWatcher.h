#pragma once

// Watches the scene parameters on every housekeeping tick. A factory scene is applied twice and
// then left to settle; after that, an edit either keeps the scene (footswitches pressed by the
// player, the drive order), restores it (switches moved by host automation) or drops the rig to
// "Custom" while keeping the scene's output level.

#include <functional>
#include <vector>

#include "content/scenes/SceneParameters.h"
#include "content/scenes/SceneTrims.h"

namespace rigforge
{
class SceneWatcher
{
public:
    /** Differences up to this size are rounding noise, not edits. */
    static constexpr float kChangeTolerance = 0.005f;
    /** Runs to wait after a factory scene is selected before edits are judged. */
    static constexpr int kSettleRunsAfterSelection = 3;
    /** Runs to wait after the program re-applied a scene. */
    static constexpr int kSettleRunsAfterReapply = 2;

    enum class Edit
    {
        none,                 // nothing moved beyond the tolerance
        switchesByAutomation, // only switches moved, and not by the player's footswitches
        keepsScene,           // switches the player pressed and/or the drive order
        leavesScene,          // any other parameter moved
    };

    /** How the rig moved from `baseline` to `snapshot` (both in scene table order, same length). */
    static Edit classifyEdit (const std::vector<float>& baseline, const std::vector<float>& snapshot, bool switchPressed);

    using ApplyScene = std::function<void (int sceneIndex)>;

    SceneWatcher (SceneParameters& parameters, SceneTrims& trims, ApplyScene applyScene);

    /** One watcher run (the caller skips it while the program itself is applying a scene). */
    void run();

    /** Makes `sceneIndex` the current scene with `baseline`, and clears the counters and the
        switch-pressed flag (after a program-made selection, a restore or a save). */
    void adopt (int sceneIndex, std::vector<float> baseline);

    /** Forgets the baseline and the current scene; the next run starts afresh. */
    void invalidate();

    /** The player pressed a footswitch while a scene is selected. */
    void noteSwitchPressed() noexcept { switchPressed = true; }

    int currentScene() const noexcept { return current; }
    bool hasBaseline() const noexcept { return baselineValid; }

private:
    void selectScene (int sceneIndex, std::vector<float>& snapshot);
    void watchFactoryScene (int sceneIndex, std::vector<float> snapshot);
    void dropToCustom (int sceneIndex);
    void clearCounters() noexcept;

    SceneParameters& parameters;
    SceneTrims& trims;
    ApplyScene applyScene;

    int current = -1;
    std::vector<float> baseline;
    bool baselineValid = false;
    int settle = 0;
    int pendingScene = 0;
    int pendingReapplies = 0;
    bool switchPressed = false;
};
} // namespace rigforge
