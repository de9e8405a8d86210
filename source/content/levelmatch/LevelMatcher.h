#pragma once

// The window's side of "Match Level": starting a reference or target capture, saving a scene's
// match into its scene trim and resetting matches. The audio thread's side is LevelMatchStage.

#include <juce_events/juce_events.h>

#include "content/RigState.h"

namespace rigforge
{
/** What the scene panel shows of level matching. */
struct LevelMatchStatus
{
    int mode = 0; // 0 none, 1 capturing a reference, 2 capturing a target
    int scene = 0; // the scene being captured
    bool playing = false; // the capture has heard playing and is measuring
    bool referenceValid = false;
    int referenceScene = 0;
    float referenceLevelDb = -120.0f;
};

class LevelMatcher : public juce::ChangeBroadcaster
{
public:
    explicit LevelMatcher (RigState& state);

    /** Each operation takes the selected `scene_preset` (rounded), sets a status message and
        tells the listeners (the scene panel) to refresh. */
    void requestLevelMatch (int scene);
    void saveSceneMatch (int scene);
    void resetSceneMatch (int scene);

    LevelMatchStatus getStatus() const noexcept;

    /** Clears the reference and stops any capture, without a status message (a state restore). */
    void forgetReferenceAndCapture() noexcept;

private:
    static bool isScene (int scene) noexcept;
    /** Sets the request and then raises the serial, so the audio thread takes it as a whole. */
    void postRequest (int mode, int scene) noexcept;
    void clearReference() noexcept;
    void report (const juce::String& message);

    RigState& state;
    LevelMatchState& shared;
};
} // namespace rigforge
