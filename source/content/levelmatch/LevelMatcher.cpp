/*
 * Implements the window's side of level matching: each operation checks the scene, writes a
 * request into the shared LevelMatchState atomics or updates the scene trims in RigState, and then
 * reports through the status message and a change broadcast. A request is posted by storing mode
 * and scene and then raising the serial. Whether a valid reference exists, and for which scene,
 * decides whether a new request captures a reference or a target.
 */
#include "content/levelmatch/LevelMatcher.h"

#include "content/levelmatch/LevelMatchMessages.h"

namespace rigforge
{
using namespace levelmatch;

LevelMatcher::LevelMatcher (RigState& rigState) : state (rigState), shared (rigState.levelMatch) {}

bool LevelMatcher::isScene (int scene) noexcept
{
    // Scenes run from 1 to kNumScenes, so 0 means no scene is selected.
    return scene >= 1 && scene <= kNumScenes;
}

void LevelMatcher::requestLevelMatch (int scene)
{
    if (! isScene (scene))
        return report (kSelectSceneFirst);
    if (shared.matchMode.load() != LevelMatchState::modeNone)
        return report (kCaptureInProgress);

    // With a valid reference from scene 1, a request for scene 2 captures a target, while a
    // request for scene 1 captures the reference again.
    if (shared.referenceValid.load() != 0 && scene != shared.referenceScene.load())
    {
        postRequest (LevelMatchState::modeTarget, scene);
        return report (kWaitingForTarget);
    }
    postRequest (LevelMatchState::modeReference, scene);
    report (kWaitingForReference);
}

void LevelMatcher::saveSceneMatch (int scene)
{
    if (! isScene (scene))
        return report (kSelectSceneFirst);
    if (shared.matchMode.load() != LevelMatchState::modeNone)
        return report (kWaitForCapture);

    auto& sceneTrim = *state.sceneTrims.sceneTrim (scene);
    auto& matchTrim = *state.sceneTrims.matchTrim (scene);
    // Both trims are clamped before the sum and the sum is clamped again, so the saved trim never
    // passes the limit.
    const float match = clampTrim (matchTrim.load());
    if (std::abs (match) <= kLimitToleranceDb)
        return report (kNothingToSave);

    // The output stage follows the trims every block, so storing them moves the scene gain.
    const float saved = clampTrim (clampTrim (sceneTrim.load()) + match);
    sceneTrim.store (saved);
    // The match goes to 0 once it is folded into the scene trim, so saving twice does not add it
    // twice.
    matchTrim.store (0.0f);
    state.saveRequested.store (true);
    report (savedMessage (saved));
}

void LevelMatcher::resetSceneMatch (int scene)
{
    if (isScene (scene))
    {
        state.sceneTrims.matchTrim (scene)->store (0.0f);
    }
    else
    {
        // Any value outside the scene range, 0 included, clears the match of every scene from 1 to
        // kNumScenes.
        for (int index = 1; isScene (index); ++index)
            state.sceneTrims.matchTrim (index)->store (0.0f);
    }

    forgetReferenceAndCapture();
    report (isScene (scene) ? kResetSceneMatch : kClearedAllMatches);
}

void LevelMatcher::forgetReferenceAndCapture() noexcept
{
    clearReference();
    // A new serial with no mode makes the audio thread drop whatever it was capturing.
    postRequest (LevelMatchState::modeNone, 0);
    shared.capturePlaying.store (0);
}

LevelMatchStatus LevelMatcher::getStatus() const noexcept
{
    LevelMatchStatus status;
    status.mode = shared.matchMode.load();
    status.scene = shared.matchScene.load();
    status.playing = shared.capturePlaying.load() != 0;
    status.referenceValid = shared.referenceValid.load() != 0;
    status.referenceScene = shared.referenceScene.load();
    status.referenceLevelDb = shared.referenceLevelDb.load();
    return status;
}

void LevelMatcher::postRequest (int mode, int scene) noexcept
{
    shared.matchMode.store (mode);
    shared.matchScene.store (scene);
    shared.matchSerial.fetch_add (1);
}

void LevelMatcher::clearReference() noexcept
{
    shared.referenceValid.store (0);
    shared.referenceScene.store (0);
    shared.referenceLevelDb.store (-120.0f);
}

void LevelMatcher::report (const juce::String& message)
{
    state.setStatusMessage (message);
    // JUCE delivers change messages asynchronously on the message thread, so listeners refresh
    // after this call returns.
    sendChangeMessage();
}
} // namespace rigforge
