#pragma once

// Reads and writes the parameters a scene holds, in natural units, the way program logic must:
// range conversion, change gestures and host notification for every write.

#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "content/midi/MidiShared.h"
#include "content/parameters/ParameterTable.h"

namespace rigforge
{
class SceneParameters
{
public:
    explicit SceneParameters (juce::AudioProcessorValueTreeState& tree);

    /** The current value of a parameter in natural units (0 for an unknown ID). */
    float get (const juce::String& id) const;

    /** Writes a natural value through the parameter's own range, between change gestures. */
    void set (const juce::String& id, float naturalValue);

    /** Writes a stored scene value by the parameter's kind: a switch is on above 0.5, a choice takes
        the nearest index, a float takes the value. */
    void setFromStoredValue (int sceneIndex, float storedValue);

    /** The 41 scene parameters in table order, natural units. */
    std::vector<float> takeSnapshot() const;

    /** While a plan is given, writes are noted in it (parameter, natural value) instead of made:
        so the audio thread can later make the same writes a scene's selection makes. */
    void recordInto (ScenePlan* plan) noexcept { recording = plan; }

    /** The footswitch-style parameters whose changes a scene may restore by itself. */
    static bool isSwitchParameter (int sceneIndex) noexcept;
    static int indexOf (const juce::String& id) noexcept;

private:
    juce::AudioProcessorValueTreeState& tree;
    std::vector<std::atomic<float>*> sceneValues;
    std::vector<juce::RangedAudioParameter*> sceneParameters;
    ScenePlan* recording = nullptr;

    void record (int parameterIndex, float naturalValue) noexcept;
};
} // namespace rigforge
