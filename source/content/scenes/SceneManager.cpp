/*
 * Ties the scene parameters, the user slots, the trims and the two watchers together. Every scene
 * selection goes through applyScene, which writes either factory data or a user slot. Program-made
 * applications use applySceneGuarded, which raises applyingScene so that a runWatchers call made
 * while a scene is being written returns at once. After actions that change the selector or the
 * rig outside the watcher (save, delete, adopt), the watcher gets a new baseline through adopt, so
 * the change is not judged as a player edit. planScene reuses the same write path with recording
 * on, to list a selection's writes without making them.
 */
#include "content/scenes/SceneManager.h"

#include "content/scenes/FactoryScenes.h"

namespace rigforge
{
namespace
{
// Scene 7 (kFirstUserScene) gives slot 0 and scene 14 gives slot 7; factory and "Custom" indices
// give negative slots.
int userSlotOf (int sceneIndex) noexcept
{
    return sceneIndex - kFirstUserScene;
}

float clampTrim (float dB) noexcept
{
    return std::clamp (dB, -SceneTrims::kTrimLimitDb, SceneTrims::kTrimLimitDb);
}
} // namespace

SceneManager::SceneManager (juce::AudioProcessorValueTreeState& tree, SceneTrims& sceneTrims)
    : parameters (tree),
      trims (sceneTrims),
      watcher (parameters, trims, [this] (int sceneIndex) { applySceneGuarded (sceneIndex); }),
      eqWatcher (parameters)
{
    // Every user slot starts from the rig as it is at construction.
    slots.resetAll (parameters.takeSnapshot());
}

void SceneManager::applyScene (int sceneIndex)
{
    // Any index other than 1..6 is passed on as a slot number; for example, scene 9 becomes slot
    // 2.
    if (FactoryScenes::isFactoryScene (sceneIndex))
        FactoryScenes::apply (parameters, sceneIndex);
    else
        slots.applyTo (parameters, userSlotOf (sceneIndex));
}

ScenePlan SceneManager::planScene (int sceneIndex)
{
    ScenePlan plan;
    // For 0 or anything above 14, the plan is returned before recording starts.
    if (sceneIndex < 1 || sceneIndex > kNumScenes)
        return plan;
    // From here until recording is cleared, each set only appends to `plan`. Recording is cleared
    // before returning because `plan` is a local.
    parameters.recordInto (&plan);
    parameters.set (ParamIDs::scenePreset, (float) sceneIndex);
    // The count after the selector's own write; if applyScene adds nothing, as for an empty user
    // slot, `available` stays false.
    const int selectorWrites = plan.count;
    applyScene (sceneIndex);
    parameters.recordInto (nullptr);
    plan.available = plan.count > selectorWrites; // an empty user slot writes nothing
    return plan;
}

void SceneManager::applySceneGuarded (int sceneIndex)
{
    // ScopedValueSetter puts back the previous value on exit, so nested guarded applications leave
    // the flag as they found it.
    const juce::ScopedValueSetter<bool> guard (applyingScene, true);
    applyScene (sceneIndex);
}

void SceneManager::applyEqPreset (int presetIndex)
{
    FactoryScenes::applyEqPreset (parameters, presetIndex);
}

void SceneManager::flattenEq()
{
    FactoryScenes::flattenEq (parameters);
}

void SceneManager::setScenePreset (int sceneIndex)
{
    parameters.set (ParamIDs::scenePreset, (float) sceneIndex);
}

int SceneManager::selectedScene() const
{
    // The selector is stored as a float; rounding maps, for example, 6.9999 to 7.
    return (int) std::lround (parameters.get (ParamIDs::scenePreset));
}

void SceneManager::runWatchers()
{
    if (applyingScene)
        return;
    watcher.run();
    eqWatcher.run();
}

void SceneManager::saveCurrentUserScene()
{
    const int sceneIndex = selectedScene();
    // Only scenes 7..14 give a valid slot, so with a factory scene or "Custom" selected this
    // returns without saving.
    const int slot = userSlotOf (sceneIndex);
    if (! UserSceneSlots::isValidSlot (slot))
        return;

    slots.store (slot, parameters.takeSnapshot());
    // Makes the saved scene current in the watcher, with the saved values as its baseline.
    setScenePreset (sceneIndex);
    watcher.adopt (sceneIndex, slots[slot].values);
}

void SceneManager::renameUserScene (int slot, const juce::String& text)
{
    slots.rename (slot, text);
}

void SceneManager::deleteUserScene (int slot)
{
    if (! UserSceneSlots::isValidSlot (slot))
        return;

    const int sceneIndex = slot + kFirstUserScene;
    slots.reset (slot, parameters.takeSnapshot());
    // The deleted slot's trims go back to 0 dB, so a later save into it starts level.
    trims.sceneTrim (sceneIndex)->store (0.0f);
    trims.matchTrim (sceneIndex)->store (0.0f);

    // If the deleted scene is selected, the selector drops to "Custom" and the watcher adopts the
    // rig as it stands, so nothing is re-applied.
    if (selectedScene() == sceneIndex)
    {
        setScenePreset (0);
        watcher.adopt (0, parameters.takeSnapshot());
    }
}

void SceneManager::resetUserScenes()
{
    // One snapshot is taken once, so all eight slots reset to the same rig.
    const auto snapshot = parameters.takeSnapshot();
    for (int slot = 0; slot < kNumUserSceneSlots; ++slot)
    {
        const int sceneIndex = slot + kFirstUserScene;
        slots.reset (slot, snapshot);
        trims.sceneTrim (sceneIndex)->store (0.0f);
        trims.matchTrim (sceneIndex)->store (0.0f);
    }
}

void SceneManager::toggleSwitchParameter (const juce::String& id)
{
    // A value above 0.5 means a scene (index 1 or more) is selected; only then is the press noted,
    // so the watcher counts the switch change as the player's.
    if (parameters.get (ParamIDs::scenePreset) > 0.5f)
        watcher.noteSwitchPressed();
    // At or below 0.5 becomes 1, anything else becomes 0.
    parameters.set (id, parameters.get (id) <= 0.5f ? 1.0f : 0.0f);
}

juce::String SceneManager::getSceneDisplayName (int sceneIndex) const
{
    if (sceneIndex <= 0)
        return kScenePresetChoices[0]; // "Custom"
    if (FactoryScenes::isFactoryScene (sceneIndex))
        return FactoryScenes::sceneName (sceneIndex);
    return slots.displayName (userSlotOf (sceneIndex));
}

float SceneManager::getSceneTrim (int sceneIndex) const
{
    const auto* trim = trims.sceneTrim (sceneIndex);
    // sceneTrim gives nullptr outside 1..14, and that case reads as 0 dB.
    return trim != nullptr ? clampTrim (trim->load()) : 0.0f;
}

float SceneManager::getSceneMatchTrim() const
{
    // "Custom" is index 0, for which matchTrim gives nullptr, so the result is 0 dB.
    const auto* trim = trims.matchTrim (selectedScene());
    return trim != nullptr ? clampTrim (trim->load()) : 0.0f;
}

SavedScenes SceneManager::savedScenes() const
{
    SavedScenes saved;
    for (int slot = 0; slot < kNumUserSceneSlots; ++slot)
    {
        auto& target = saved.slots[(size_t) slot];
        target.name = slots[slot].name;
        target.hasData = slots[slot].hasData;
        target.values = slots[slot].values;
        // Scenes 7..14 always have a trim, so it is loaded directly; the raw, unclamped value is
        // saved.
        target.trimDb = trims.sceneTrim (slot + kFirstUserScene)->load();
    }
    for (int scene = 1; scene <= kNumFactoryScenes; ++scene)
        saved.factoryTrimsDb[(size_t) scene - 1] = trims.sceneTrim (scene)->load();
    return saved;
}

void SceneManager::restore (const SavedScenes& saved)
{
    // Factory trims go back to their defaults and match trims to 0 before the saved values
    // overwrite them; the custom trim is kept.
    trims.resetSceneTrims();
    for (int slot = 0; slot < kNumUserSceneSlots; ++slot)
    {
        const auto& source = saved.slots[(size_t) slot];
        auto& target = slots[slot];
        target.name = source.name;
        target.hasData = source.hasData;
        target.values = source.values;
        trims.sceneTrim (slot + kFirstUserScene)->store (source.trimDb);
    }
    for (int scene = 1; scene <= kNumFactoryScenes; ++scene)
        trims.sceneTrim (scene)->store (saved.factoryTrimsDb[(size_t) scene - 1]);
}

void SceneManager::adoptSelectedScene()
{
    // Invalidating first means that with "Custom" selected, the next watcher run takes a fresh
    // baseline.
    watcher.invalidate();
    const int sceneIndex = selectedScene();
    if (sceneIndex < 1)
        return; // "Custom": the watcher takes its baseline on its next run
    applySceneGuarded (sceneIndex);
    // The snapshot is taken after the scene's writes, so the next run sees selected == current and
    // neither applies the scene again nor treats its writes as edits.
    watcher.adopt (sceneIndex, parameters.takeSnapshot());
}
} // namespace rigforge
