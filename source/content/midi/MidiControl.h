#pragma once

// The message thread's side of MIDI: owns the bindings, hands the audio thread its copies (the
// bindings table and the scene plans), and takes in what the audio thread did: a CC caught by
// learn, an empty user scene asked for, parameters moved that the host and the window must hear
// of, a bound footswitch pressed while a scene is selected.

#include <juce_audio_processors/juce_audio_processors.h>

#include "content/RigState.h"
#include "content/midi/MidiBindings.h"
#include "content/scenes/SceneManager.h"

namespace rigforge
{
class MidiControl
{
public:
    MidiControl (RigState& state, juce::AudioProcessorValueTreeState& tree, SceneManager& scenes);

    /** The next Control Change that arrives binds to `target` (replacing its CC, if any). */
    void learn (MidiTarget target);
    void cancelLearn();
    /** The target waiting for a CC, if any. */
    std::optional<MidiTarget> learningTarget() const;

    bool bind (int controller, MidiTarget target, std::optional<bool> togglesOnPress = std::nullopt);
    bool forget (MidiTarget target);
    bool setTogglesOnPress (MidiTarget target, bool toggles);
    const MidiBindings& bindings() const noexcept { return current; }
    /** A restored state's bindings (none when it had none). */
    void replaceBindings (MidiBindings restored);

    /** "MIDI channel": 0 Omni, 1..16; anything else counts as Omni. */
    void setChannel (int channel);
    int channel() const noexcept { return state.midi.channel.load(); }

    /** Once per housekeeping tick and before the scene watcher runs: takes in what the audio
        thread did. */
    void takeAudioThreadNews();

    /** Recomputes the scene plans and hands the audio thread those that changed: after anything
        that changes the user slots. */
    void publishScenePlans();

private:
    void publishBindings();
    void takeLearnedController();
    void reportEmptyUserScene();
    void announceChangedParameters();

    RigState& state;
    SceneManager& scenes;
    MidiBindings current;
    std::array<juce::RangedAudioParameter*, kNumParameters> parameters {};
    std::array<ScenePlan, (size_t) kNumScenes + 1> publishedPlans {};
};
} // namespace rigforge
