/*
 * Keeps the bindings in a vector with at most one entry per target, in the order targets were
 * first bound; bind, forget and setTogglesOnPress each find a target by linear search. toXml
 * writes one child per binding. fromXml rebuilds the bindings through the same range and duplicate
 * checks, skipping bad entries rather than failing. parseMapping reads the command-line form into
 * a single binding.
 */
#include "content/midi/MidiBindings.h"

namespace rigforge
{
namespace
{
bool isController (int controller) noexcept
{
    return controller >= 0 && controller < kNumMidiControllers;
}

/** A whole decimal number with nothing around it (XML attributes and the tool's mappings). */
std::optional<int> wholeNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Digits only, so a sign, an inner space or a decimal point is refused, and the six-digit
    // limit keeps getIntValue far from overflow. "007" gives 7; "128" gives 128, which
    // isController then refuses.
    if (trimmed.isEmpty() || trimmed.length() > 6 || ! trimmed.containsOnly ("0123456789"))
        return std::nullopt;
    return trimmed.getIntValue();
}

std::optional<bool> flagValue (const juce::String& text)
{
    // Only the exact texts "1" and "0", as toXml writes them, are accepted; "true" or " 1" gives
    // nothing.
    if (text == "1")
        return true;
    if (text == "0")
        return false;
    return std::nullopt;
}
} // namespace

bool MidiBindings::bind (int controller, MidiTarget target, std::optional<bool> togglesOnPress)
{
    if (! isController (controller))
        return false;
    for (auto& binding : bindings)
    {
        if (binding.target != target)
            continue;
        // Rebinding moves the target to the new controller in place, so the binding keeps its
        // position in the order.
        binding.controller = controller;
        binding.togglesOnPress = togglesOnPress.value_or (binding.togglesOnPress);
        return true;
    }
    // A new target starts with toggling off unless told otherwise.
    bindings.push_back ({ controller, target, togglesOnPress.value_or (false) });
    return true;
}

bool MidiBindings::forget (MidiTarget target)
{
    const auto count = bindings.size();
    std::erase_if (bindings, [target] (const MidiBinding& binding) { return binding.target == target; });
    // The vector holds at most one binding per target, so the size drops by one or not at all.
    return bindings.size() != count;
}

bool MidiBindings::setTogglesOnPress (MidiTarget target, bool toggles)
{
    for (auto& binding : bindings)
        if (binding.target == target)
        {
            binding.togglesOnPress = toggles;
            return true;
        }
    return false;
}

std::optional<MidiBinding> MidiBindings::find (MidiTarget target) const
{
    for (const auto& binding : bindings)
        if (binding.target == target)
            return binding;
    return std::nullopt;
}

std::unique_ptr<juce::XmlElement> MidiBindings::toXml() const
{
    auto element = std::make_unique<juce::XmlElement> (kElementTag);
    for (const auto& binding : bindings)
    {
        auto* child = element->createNewChildElement (kBindingTag);
        child->setAttribute (kControllerAttribute, binding.controller);
        child->setAttribute (kTargetAttribute, binding.target.name());
        child->setAttribute (kToggleAttribute, binding.togglesOnPress ? 1 : 0);
    }
    return element;
}

MidiBindings MidiBindings::fromXml (const juce::XmlElement* element)
{
    MidiBindings restored;
    if (element == nullptr)
        return restored;
    for (const auto* child : element->getChildWithTagNameIterator (kBindingTag))
    {
        const auto controller = wholeNumber (child->getStringAttribute (kControllerAttribute));
        const auto target = MidiTarget::fromName (child->getStringAttribute (kTargetAttribute));
        // A missing toggle attribute reads as off; an attribute that is present but is not "0" or
        // "1" makes the binding malformed.
        const auto toggles = child->hasAttribute (kToggleAttribute) ? flagValue (child->getStringAttribute (kToggleAttribute))
                                                                     : std::optional<bool> (false);
        if (! controller || ! isController (*controller) || ! target || ! toggles)
            continue; // malformed or out of range: this binding alone is lost
        if (restored.find (*target))
            continue; // a control has one CC: the first binding stands
        restored.bindings.push_back ({ *controller, *target, *toggles });
    }
    return restored;
}

std::optional<MidiBinding> MidiBindings::parseMapping (const juce::String& text, juce::String& error)
{
    // Example: "64:tap:toggle" gives three fields, and so controller 64, the tap action and
    // togglesOnPress true; "64:tap" gives the same binding with toggling off.
    const auto fields = juce::StringArray::fromTokens (text, ":", "");
    if (fields.size() < 2 || fields.size() > 3)
    {
        error = "MIDI mapping \"" + text + "\" is not CC:TARGET or CC:TARGET:toggle";
        return std::nullopt;
    }
    const auto controller = wholeNumber (fields[0]);
    if (! controller || ! isController (*controller))
    {
        error = "MIDI mapping \"" + text + "\": the controller number must be 0..127";
        return std::nullopt;
    }
    const auto target = MidiTarget::fromName (fields[1]);
    if (! target)
    {
        error = "MIDI mapping \"" + text + "\": unknown target \"" + fields[1]
                + "\" (a parameter ID, scene+, scene-, tuner or tap)";
        return std::nullopt;
    }
    if (fields.size() == 3 && fields[2] != "toggle")
    {
        error = "MIDI mapping \"" + text + "\": the third field may only be \"toggle\"";
        return std::nullopt;
    }
    return MidiBinding { *controller, *target, fields.size() == 3 };
}
} // namespace rigforge
