#pragma once

// Reads the block's MIDI at its start, on the audio thread: Program Change selects a scene,
// Control Change drives the controls bound to it (or is caught by learn). Values are set on the
// parameters at once, so the block that brought them is played with them; the host, the window
// and the scene watcher hear of them from the message thread (MidiControl). Nothing here
// allocates, waits or locks, except the state spin lock for copying the bindings (when they
// changed) and a scene plan (when a scene is chosen).

#include <juce_audio_processors/juce_audio_processors.h>

#include "content/RigState.h"

namespace rigforge
{
class MidiInput
{
public:
    /** Taps further apart than this start a new tempo. */
    static constexpr double kTapTimeoutSeconds = 2.0;

    MidiInput (RigState& state, juce::AudioProcessorValueTreeState& tree);

    void prepare (double sampleRate) noexcept;
    /** Applies every message of `midi` (then played by this block of `numSamples`). */
    void process (const juce::MidiBuffer& midi, int numSamples) noexcept;

private:
    struct PressState
    {
        bool seenLow = false;
        bool lastLow = true;
    };

    void handle (const juce::uint8* data, int size, double seconds) noexcept;
    void controlChange (int controller, int value, double seconds) noexcept;
    void applyBinding (const MidiBindingTable::Entry& entry, int value, double seconds) noexcept;
    void applyToParameter (int parameterIndex, bool togglesOnPress, bool pressed, int value) noexcept;
    void applyAction (MidiAction action, bool pressed, double seconds) noexcept;
    bool isPress (int targetKey, int value) noexcept;
    void selectScene (int sceneIndex) noexcept;
    void stepScene (int direction) noexcept;
    void tap (double seconds) noexcept;
    void refreshBindings() noexcept;
    void write (int parameterIndex, float naturalValue) noexcept;
    float current (int parameterIndex) const noexcept;

    RigState& state;
    std::array<juce::RangedAudioParameter*, kNumParameters> parameters {};
    std::array<std::atomic<float>*, kNumParameters> values {};
    MidiBindingTable bindings;
    std::uint32_t bindingsGeneration = 0;
    std::array<PressState, kNumMidiTargets> presses {};
    ScenePlan plan; // the plan being played, copied out of the shared table
    double sampleRate = 48000.0;
    std::int64_t samplesPlayed = 0;
    double lastTapSeconds = -1.0;
};
} // namespace rigforge
