#pragma once

// What a MIDI Control Change can drive: one of the parameters, or one of the footswitch actions
// that are not a single parameter (next and previous scene, the tuner, tap tempo). Each target has
// a small number (its key) so the audio thread can keep per-target state in plain arrays, and a
// name (the parameter ID, or "scene+", "scene-", "tuner", "tap") for the saved state and the tool.

#include <optional>

#include <juce_core/juce_core.h>

#include "content/parameters/ParameterTable.h"

namespace rigforge
{
enum class MidiAction
{
    nextScene,
    previousScene,
    tuner,
    tapTempo,
};

inline constexpr int kNumMidiActions = 4;
/** Every parameter and every action: the number of distinct targets, and so of bindings. */
inline constexpr int kNumMidiTargets = kNumParameters + kNumMidiActions;
inline constexpr int kNumMidiControllers = 128;

class MidiTarget
{
public:
    static constexpr MidiTarget parameter (int parameterIndex) noexcept { return MidiTarget (parameterIndex); }
    static constexpr MidiTarget action (MidiAction which) noexcept { return MidiTarget (kNumParameters + (int) which); }
    /** The target with key 0..kNumMidiTargets-1; nothing for other numbers. */
    static std::optional<MidiTarget> fromKey (int key) noexcept;
    /** A parameter ID or an action name; nothing for anything else. */
    static std::optional<MidiTarget> fromName (const juce::String& name);
    /** The parameter with this ID, as a target; nothing for an unknown ID. */
    static std::optional<MidiTarget> forParameterId (const juce::String& id);

    constexpr int key() const noexcept { return targetKey; }
    constexpr bool isParameter() const noexcept { return targetKey < kNumParameters; }
    constexpr int parameterIndex() const noexcept { return isParameter() ? targetKey : -1; }
    constexpr MidiAction actionKind() const noexcept { return (MidiAction) (targetKey - kNumParameters); }
    juce::String name() const;

    constexpr bool operator== (const MidiTarget& other) const noexcept { return targetKey == other.targetKey; }
    constexpr bool operator!= (const MidiTarget& other) const noexcept { return targetKey != other.targetKey; }

private:
    constexpr explicit MidiTarget (int key) noexcept : targetKey (key) {}
    int targetKey;
};
} // namespace rigforge
