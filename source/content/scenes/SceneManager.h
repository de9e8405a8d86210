#pragma once

// Scenes: the factory scenes and EQ presets, the eight user slots, the scene output trims, and
// the two watchers that react to the player's edits. Message thread only; the trims are atomics
// because the audio thread reads them.

#include "content/scenes/EqPresetWatcher.h"
#include "content/state/SavedState.h"
#include "content/scenes/SceneParameters.h"
#include "content/scenes/SceneTrims.h"
#include "content/scenes/SceneWatcher.h"
#include "content/scenes/UserSceneSlots.h"

namespace rigforge
{
class SceneManager
{
public:
    SceneManager (juce::AudioProcessorValueTreeState& tree, SceneTrims& trims);

    std::vector<float> takeSnapshot() const { return parameters.takeSnapshot(); }

    /** Writes scene 1..14 into the parameters; other indices and empty user slots do nothing. */
    void applyScene (int sceneIndex);
    void applyEqPreset (int presetIndex);
    void flattenEq();

    /** The writes that selecting scene 1..14 makes (the scene selector's, then the scene's own),
        without making them; not available for an empty user slot or another index. */
    ScenePlan planScene (int sceneIndex);

    /** A footswitch pressed elsewhere than in the window (a MIDI controller): the watcher keeps
        the selected scene as it does for the window's footswitches. */
    void noteSwitchPressed() noexcept
    {
        if (selectedScene() > 0)
            watcher.noteSwitchPressed();
    }

    /** Moves the scene selector; the scene watcher applies the scene on its next run. */
    void setScenePreset (int sceneIndex);

    /** The scene watcher, then the EQ-preset watcher (skipped while a scene is being applied). */
    void runWatchers();

    /** Saves the rig into the selected user slot (only while a user scene is selected). */
    void saveCurrentUserScene();
    void renameUserScene (int slot, const juce::String& text);
    void deleteUserScene (int slot);
    /** Clears all eight slots and their trims. */
    void resetUserScenes();

    /** A footswitch in the window: flips the switch and tells the watcher the player pressed it. */
    void toggleSwitchParameter (const juce::String& id);

    juce::String getSceneDisplayName (int sceneIndex) const;
    /** The scene's own trim clamped to ±20 dB (0 for "Custom" and unknown indices). */
    float getSceneTrim (int sceneIndex) const;
    /** The selected scene's match trim clamped to ±20 dB (0 for "Custom"). */
    float getSceneMatchTrim() const;
    const UserSceneSlot& getUserSlot (int slot) const { return slots[slot]; }
    int selectedScene() const;

    /** Slots and trims as the saved state stores them. */
    SavedScenes savedScenes() const;
    /** Slots and trims from a restored state; match trims back to 0. */
    void restore (const SavedScenes& saved);

    /** Forgets the current scene, then applies the selected one (if any) as the program's own act
        and makes it current with a fresh baseline (after a restore, on first launch, after a rig
        reset). */
    void adoptSelectedScene();
    /** Forgets the current scene and its baseline. */
    void forgetCurrentScene() { watcher.invalidate(); }

    const SceneWatcher& sceneWatcherState() const noexcept { return watcher; }

private:
    void applySceneGuarded (int sceneIndex);

    SceneParameters parameters;
    SceneTrims& trims;
    UserSceneSlots slots;
    SceneWatcher watcher;
    EqPresetWatcher eqWatcher;
    bool applyingScene = false;
};
} // namespace rigforge
