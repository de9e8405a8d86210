/*
 * Keeps a fixed array of user scene slots, each with a name, a saved flag and a list of values,
 * and writes a slot's values into SceneParameters when asked. Every method ignores a slot index
 * outside the array. A blank name always falls back to the slot's default name.
 */
#include "content/scenes/UserSceneSlots.h"

#include "content/scenes/SceneParameters.h"

namespace rigforge
{
void UserSceneSlots::resetAll (const std::vector<float>& values)
{
    for (int slot = 0; slot < kNumUserSceneSlots; ++slot)
        reset (slot, values);
}

void UserSceneSlots::reset (int slot, const std::vector<float>& values)
{
    if (! isValidSlot (slot))
        return;
    auto& target = slots[(size_t) slot];
    // Reset clears the saved flag but still copies the values, so the slot holds them while
    // displayName shows it as empty and applyTo refuses it.
    target.name = defaultName (slot);
    target.hasData = false;
    target.values = values;
}

void UserSceneSlots::store (int slot, const std::vector<float>& values)
{
    if (! isValidSlot (slot))
        return;
    auto& target = slots[(size_t) slot];
    if (target.name.isEmpty())
        target.name = defaultName (slot);
    target.values = values;
    target.hasData = true;
}

void UserSceneSlots::rename (int slot, const juce::String& text)
{
    if (! isValidSlot (slot))
        return;
    const auto trimmed = text.trim();
    slots[(size_t) slot].name = trimmed.isNotEmpty() ? trimmed : defaultName (slot);
}

bool UserSceneSlots::applyTo (SceneParameters& parameters, int slot) const
{
    if (! isValidSlot (slot))
        return false;
    const auto& source = slots[(size_t) slot];
    // A list of any other length is refused as a whole, so no parameter changes at all rather than
    // only some.
    if (! source.hasData || source.values.size() != (size_t) kNumSceneParameters)
        return false;

    for (int i = 0; i < kNumSceneParameters; ++i)
        parameters.setFromStoredValue (i, source.values[(size_t) i]);
    return true;
}

juce::String UserSceneSlots::displayName (int slot) const
{
    if (! isValidSlot (slot))
        return {};
    const auto& source = slots[(size_t) slot];
    const auto name = source.name.isNotEmpty() ? source.name : defaultName (slot);
    return source.hasData ? name : "- " + name + " -";
}
} // namespace rigforge
