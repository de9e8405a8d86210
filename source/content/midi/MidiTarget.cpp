/*
 * Keys 0..kNumParameters-1 are the parameters in table order, and the four actions follow them, so
 * key kNumParameters + 3 is "tap". Names map to keys through kParameterTable and kActionNames.
 */
#include "content/midi/MidiTarget.h"

namespace rigforge
{
namespace
{
/** In MidiAction order. */
constexpr const char* kActionNames[kNumMidiActions] = { "scene+", "scene-", "tuner", "tap" };
} // namespace

std::optional<MidiTarget> MidiTarget::fromKey (int key) noexcept
{
    if (key < 0 || key >= kNumMidiTargets)
        return std::nullopt;
    return MidiTarget (key);
}

std::optional<MidiTarget> MidiTarget::forParameterId (const juce::String& id)
{
    for (int i = 0; i < kNumParameters; ++i)
        if (id == kParameterTable[(size_t) i].id)
            return parameter (i);
    return std::nullopt;
}

std::optional<MidiTarget> MidiTarget::fromName (const juce::String& name)
{
    // Action names are matched first, so an action name always resolves to the action.
    for (int i = 0; i < kNumMidiActions; ++i)
        if (name == kActionNames[i])
            return action ((MidiAction) i);
    return forParameterId (name);
}

juce::String MidiTarget::name() const
{
    return isParameter() ? juce::String (kParameterTable[(size_t) targetKey].id) : juce::String (kActionNames[targetKey - kNumParameters]);
}
} // namespace rigforge
