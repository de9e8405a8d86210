#pragma once

// The eight user scene slots: a name, whether the player has saved into the slot, and the 41
// scene parameter values it holds.

#include <array>
#include <vector>

#include <juce_core/juce_core.h>

#include "content/parameters/ParameterTable.h"
#include "content/scenes/SceneCounts.h"

namespace rigforge
{
class SceneParameters;

struct UserSceneSlot
{
    juce::String name;
    bool hasData = false;
    std::vector<float> values;
};

class UserSceneSlots
{
public:
    /** "User Scene " followed by the slot's number (slot 0 is "User Scene 1"); empty for no slot. */
    static juce::String defaultName (int slot)
    {
        // The name the scene selector lists for the slot while the player has not named it.
        return isValidSlot (slot) ? juce::String (kScenePresetChoices[kFirstUserScene + slot]) : juce::String();
    }
    static bool isValidSlot (int slot) noexcept { return slot >= 0 && slot < kNumUserSceneSlots; }

    /** Every slot back to its default name, no data, and the given values. */
    void resetAll (const std::vector<float>& values);
    void reset (int slot, const std::vector<float>& values);

    /** Stores the values and marks the slot as saved; an empty name becomes the default one. */
    void store (int slot, const std::vector<float>& values);

    /** The trimmed text, or the default name when that is empty. */
    void rename (int slot, const juce::String& text);

    /** Writes the slot into the parameters; a slot without data or without exactly 41 values
        changes nothing. Returns whether it wrote. */
    bool applyTo (SceneParameters& parameters, int slot) const;

    /** The slot's name as the scene selector shows it: wrapped as "- name -" while it holds no data. */
    juce::String displayName (int slot) const;

    const UserSceneSlot& operator[] (int slot) const { return slots[(size_t) slot]; }
    UserSceneSlot& operator[] (int slot) { return slots[(size_t) slot]; }

private:
    std::array<UserSceneSlot, kNumUserSceneSlots> slots;
};
} // namespace rigforge
