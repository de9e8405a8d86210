/*
 * run is called once per housekeeping tick and compares the rounded selector with `current`, and
 * the snapshot with `baseline`. A selector change goes through selectScene, which applies the
 * scene through the callback and, for a factory scene, schedules one re-apply and some settle
 * runs. With the selector unchanged, "Custom" and user scenes simply follow the rig, while factory
 * scenes go through watchFactoryScene. That method spends any pending re-apply and settle runs
 * before classifying the edit. The baseline, `current`, the counters and switchPressed carry over
 * between runs; adopt and invalidate let the owner reset them.
 */
#include "content/scenes/SceneWatcher.h"

#include "content/scenes/FactoryScenes.h"

namespace rigforge
{
namespace
{
int roundedScene (const SceneParameters& parameters)
{
    return (int) std::lround (parameters.get (ParamIDs::scenePreset));
}

bool isUserScene (int sceneIndex) noexcept
{
    // Scenes 7 and above are user slots.
    return sceneIndex >= kFirstUserScene;
}
} // namespace

SceneWatcher::Edit SceneWatcher::classifyEdit (const std::vector<float>& before, const std::vector<float>& after, bool pressed)
{
    // The drive order is the one non-switch parameter whose change keeps the scene.
    const int driveOrderIndex = SceneParameters::indexOf (ParamIDs::driveOrder);
    bool anyChange = false;
    bool onlySwitches = true;

    // Only the length the two snapshots share is compared.
    for (size_t i = 0; i < std::min (before.size(), after.size()); ++i)
    {
        if (std::abs (after[i] - before[i]) <= kChangeTolerance)
            continue;
        anyChange = true;
        // A switch move counts as a change but does not end the scene, and onlySwitches stays
        // true.
        if (SceneParameters::isSwitchParameter ((int) i))
            continue;
        // The first other non-switch change ends the judgement at once.
        if ((int) i != driveOrderIndex)
            return Edit::leavesScene;
        onlySwitches = false;
    }

    if (! anyChange)
        return Edit::none;
    // For example, if only a switch moved and no press was noted, the scene is restored; with a
    // press noted, or with the drive order moved, the scene is kept.
    if (onlySwitches && ! pressed)
        return Edit::switchesByAutomation;
    return Edit::keepsScene;
}

SceneWatcher::SceneWatcher (SceneParameters& sceneParameters, SceneTrims& sceneTrims, ApplyScene apply)
    : parameters (sceneParameters), trims (sceneTrims), applyScene (std::move (apply))
{
}

void SceneWatcher::run()
{
    const int selected = roundedScene (parameters);
    auto snapshot = parameters.takeSnapshot();

    // Taken on the first run after construction or invalidate, and whenever the selector has
    // moved.
    if (! baselineValid || selected != current)
    {
        if (baselineValid)
            switchPressed = false; // the selector moved: earlier footswitch presses no longer count
        // selectScene replaces `snapshot` with the rig after the scene's writes, so the baseline
        // already holds them.
        selectScene (selected, snapshot);
        baseline = std::move (snapshot);
        current = selected;
        baselineValid = true;
        return;
    }

    // For "Custom", the rig is followed on every run and nothing is judged.
    if (selected == 0)
    {
        switchPressed = false;
        pendingScene = 0;
        pendingReapplies = 0;
        baseline = std::move (snapshot);
        return;
    }

    if (isUserScene (selected))
    {
        // Edits of a user scene are simply followed; they reach the slot only when the player saves.
        clearCounters();
        switchPressed = false;
        baseline = std::move (snapshot);
        return;
    }

    watchFactoryScene (selected, std::move (snapshot));
}

void SceneWatcher::selectScene (int sceneIndex, std::vector<float>& snapshot)
{
    if (sceneIndex < 1)
    {
        clearCounters();
        return;
    }

    applyScene (sceneIndex);
    // Taken after the apply, so the baseline reflects the scene rather than the rig before it.
    snapshot = parameters.takeSnapshot();
    if (FactoryScenes::isFactoryScene (sceneIndex))
    {
        settle = kSettleRunsAfterSelection;
        pendingScene = sceneIndex;
        // One more apply follows on the next run, in watchFactoryScene.
        pendingReapplies = 1;
    }
    else
    {
        clearCounters();
    }
}

void SceneWatcher::watchFactoryScene (int sceneIndex, std::vector<float> snapshot)
{
    // Runs on the first run after selection. settle stays at 3, so the next three runs only count
    // it down, and edits are first judged on the fifth run after the selecting one.
    if (pendingReapplies > 0 && pendingScene == sceneIndex)
    {
        applyScene (sceneIndex);
        --pendingReapplies;
        settle = std::max (settle, kSettleRunsAfterReapply);
        baseline = parameters.takeSnapshot();
        return;
    }

    if (settle >= 1)
    {
        --settle;
        return;
    }

    // With mismatched sizes, the watcher only re-baselines without judging.
    if (snapshot.size() != baseline.size())
    {
        baseline = std::move (snapshot);
        return;
    }

    switch (classifyEdit (baseline, snapshot, switchPressed))
    {
        case Edit::none:
            switchPressed = false;
            break;
        case Edit::switchesByAutomation:
            // Switches moved by automation are put back by re-applying the whole scene, which is
            // then given time to settle again.
            applyScene (sceneIndex);
            settle = std::max (settle, kSettleRunsAfterReapply);
            baseline = parameters.takeSnapshot();
            break;
        case Edit::keepsScene:
            clearCounters();
            switchPressed = false;
            baseline = std::move (snapshot);
            break;
        case Edit::leavesScene:
            dropToCustom (sceneIndex);
            break;
    }
}

void SceneWatcher::dropToCustom (int sceneIndex)
{
    // The custom trim takes over the level the scene played at (its trim and its match trim), so
    // turning a knob never makes the rig jump in volume.
    trims.customTrim().store (trims.outputTrimDb (sceneIndex));
    // The selector goes to 0 and the watcher adopts 0 at once, so the next run sees selected ==
    // current and skips the selection path.
    parameters.set (ParamIDs::scenePreset, 0.0f);
    adopt (0, parameters.takeSnapshot());
}

void SceneWatcher::adopt (int sceneIndex, std::vector<float> newBaseline)
{
    baseline = std::move (newBaseline);
    baselineValid = true;
    current = sceneIndex;
    // Any pending re-apply or settle from the previous scene is dropped.
    clearCounters();
    switchPressed = false;
}

void SceneWatcher::invalidate()
{
    baseline.clear();
    baselineValid = false;
    // Together with baselineValid being false, this sends the next run down the selection path.
    current = -1;
}

void SceneWatcher::clearCounters() noexcept
{
    settle = 0;
    pendingScene = 0;
    pendingReapplies = 0;
}
} // namespace rigforge
