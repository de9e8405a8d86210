#pragma once

// Where the scene panel's children go for a panel of a given size, and what they say and whether
// they are enabled for a given rig state. Pure functions, so both are checked without a display.

#include <juce_graphics/juce_graphics.h>

namespace rigforge
{
struct SceneControlPanelLayout
{
    juce::Rectangle<int> title, selector, save, rename, remove, match, referenceLabel, reset, matchLabel;
};

/** Lays the panel out inside (0, 0, width, height): 12 px side margins, 8 px at the top; every
    size is limited by the room left, and a row that no longer fits gets height 0. */
SceneControlPanelLayout layoutSceneControlPanel (int width, int height);

/** What the panel reads from the rig on each refresh. */
struct ScenePanelInputs
{
    int scene = 0; // `scene_preset` rounded
    float matchTrimDb = 0.0f; // the selected scene's match trim
    int matchMode = 0; // 0 none, 1 capturing a reference, 2 capturing a target
    bool playing = false; // the capture has heard playing
    bool referenceValid = false;
    int referenceScene = 0;
    juce::String referenceName; // the reference scene's display name
    bool slotHasData = false; // the selected user slot holds a saved rig
};

/** What the panel shows: its two texts, the match button's text and the enabled buttons. */
struct ScenePanelView
{
    juce::String referenceText, matchText, matchButtonText;
    bool saveEnabled = false, renameEnabled = false, deleteEnabled = false, matchEnabled = false, resetEnabled = false;
};

ScenePanelView describeScenePanel (const ScenePanelInputs& in);

/** True when the selected scene's match trim is far enough from 0 to be saved. */
bool hasMatchToSave (float matchTrimDb) noexcept;
bool isUserSceneIndex (int scene) noexcept;
} // namespace rigforge
