/*
 * Wraps MidiBindings for the message thread. Every change that succeeds is republished as a fresh
 * MidiBindingTable under the state lock, with the generation bumped so the audio thread copies it.
 * takeAudioThreadNews drains the atomics in MidiShared, each read with exchange so every event is
 * handled once. It turns them into bindings, status messages, host notifications and scene-watcher
 * calls.
 */
#include "content/midi/MidiControl.h"

namespace rigforge
{
MidiControl::MidiControl (RigState& rigState, juce::AudioProcessorValueTreeState& tree, SceneManager& sceneManager)
    : state (rigState), scenes (sceneManager)
{
    // The parameters are looked up once by ID in table order, so index i here matches bit i of
    // changedParameters. An ID the tree lacks leaves nullptr, which announceChangedParameters
    // skips.
    for (size_t i = 0; i < parameters.size(); ++i)
        parameters[i] = tree.getParameter (kParameterTable[i].id);
}

void MidiControl::learn (MidiTarget target)
{
    state.midi.learnTarget = target.key();
}

void MidiControl::cancelLearn()
{
    state.midi.learnTarget = MidiShared::kNoLearn;
}

std::optional<MidiTarget> MidiControl::learningTarget() const
{
    return MidiTarget::fromKey (state.midi.learnTarget.load());
}

bool MidiControl::bind (int controller, MidiTarget target, std::optional<bool> togglesOnPress)
{
    if (! current.bind (controller, target, togglesOnPress))
        return false;
    publishBindings();
    return true;
}

bool MidiControl::forget (MidiTarget target)
{
    if (! current.forget (target))
        return false;
    publishBindings();
    return true;
}

bool MidiControl::setTogglesOnPress (MidiTarget target, bool toggles)
{
    if (! current.setTogglesOnPress (target, toggles))
        return false;
    publishBindings();
    return true;
}

void MidiControl::replaceBindings (MidiBindings restored)
{
    current = std::move (restored);
    cancelLearn();
    publishBindings();
}

void MidiControl::setChannel (int channel)
{
    // 17, -1 and 0 all become Omni.
    state.midi.channel = channel >= 1 && channel <= 16 ? channel : MidiShared::kOmni;
}

void MidiControl::publishBindings()
{
    const auto table = MidiBindingTable::from (current); // made before the lock: only a copy under it
    const StateLock::ScopedLockType lock (state.stateLock);
    state.midi.bindings = table;
    ++state.midi.bindingsGeneration;
}

void MidiControl::publishScenePlans()
{
    for (int scene = 1; scene <= kNumScenes; ++scene)
    {
        const auto plan = scenes.planScene (scene);
        // Unchanged plans are skipped, so the lock is taken only for scenes whose writes or
        // availability differ; index 0 is never visited.
        if (plan == publishedPlans[(size_t) scene])
            continue;
        publishedPlans[(size_t) scene] = plan;
        const StateLock::ScopedLockType lock (state.stateLock);
        state.midi.scenePlans[(size_t) scene] = plan;
    }
}

void MidiControl::takeAudioThreadNews()
{
    takeLearnedController();
    reportEmptyUserScene();
    announceChangedParameters();
    if (state.midi.switchPressed.exchange (false))
        scenes.noteSwitchPressed();
}

void MidiControl::takeLearnedController()
{
    const int learned = state.midi.learned.exchange (-1);
    if (learned < 0)
        return;
    // learned packs key × 128 + controller, so 448 gives target key 3 and controller 64. bind is
    // called without a toggle mode, so a relearned target keeps the mode it had.
    if (const auto target = MidiTarget::fromKey (learned / kNumMidiControllers))
        if (bind (learned % kNumMidiControllers, *target))
            state.saveRequested = true;
}

void MidiControl::reportEmptyUserScene()
{
    if (const int slot = state.midi.emptyUserScene.exchange (0); slot > 0)
        state.setStatusMessage ("User Scene " + juce::String (slot) + " is empty");
}

void MidiControl::announceChangedParameters()
{
    // The audio thread already set these values (heard in the block that brought them); the host,
    // the window's controls and the saved state hear of them here, as if the player had moved them.
    auto changed = state.midi.changedParameters.exchange (0);
    // The loop walks the bits from the lowest and stops once none are left. For example, a mask of
    // 0b101 announces parameters 0 and 2 and ends after index 2.
    for (int index = 0; changed != 0; ++index, changed >>= 1)
    {
        auto* parameter = parameters[(size_t) index];
        if ((changed & 1u) == 0 || parameter == nullptr)
            continue;
        // Only the listeners: setting the value again could undo a newer one the audio thread set meanwhile.
        parameter->beginChangeGesture();
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
        parameter->endChangeGesture();
    }
}
} // namespace rigforge
