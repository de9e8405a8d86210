/*
 * Connects right-clicks on tagged controls to MIDI learn actions. A control carries its target's
 * name as a component property. The mouse hook walks up from the clicked component to the nearest
 * tagged one and hands its target to onRightClick. The caller then reads the state with
 * readMidiLearnMenuState, builds items with buildMidiLearnMenuItems and passes the chosen id to
 * applyMidiLearnMenuResult, which acts on the processor.
 */
#include "ui/MidiLearnMenu.h"

#include "engine/RigforgeAudioProcessor.h"

namespace rigforge
{
namespace
{
/** The component property that names the target a control drives. */
const juce::Identifier kTargetProperty { "midiTarget" };

/** In MidiAction order. */
constexpr const char* kActionDisplayNames[kNumMidiActions] = { "Next scene", "Previous scene", "Tuner", "Tap tempo" };
} // namespace

bool targetTakesToggleMode (MidiTarget target) noexcept
{
    // Only parameters whose kind is not floating qualify; actions never do.
    return target.isParameter() && kParameterTable[(size_t) target.parameterIndex()].value.kind != ParameterKind::floating;
}

juce::String midiTargetDisplayName (MidiTarget target)
{
    if (target.isParameter())
        return kParameterTable[(size_t) target.parameterIndex()].name;
    return kActionDisplayNames[(int) target.actionKind()];
}

MidiLearnMenuState readMidiLearnMenuState (RigforgeAudioProcessor& processor, MidiTarget target)
{
    MidiLearnMenuState state;
    state.target = target;
    // True only when the processor is learning this very target, not when it is learning any
    // other.
    state.learningThis = processor.getMidiLearnTarget() == std::optional<MidiTarget> (target);
    if (const auto binding = processor.getMidiBindings().find (target))
    {
        state.boundController = binding->controller;
        state.togglesOnPress = binding->togglesOnPress;
    }
    return state;
}

std::vector<SettingsMenuItem> buildMidiLearnMenuItems (const MidiLearnMenuState& state)
{
    using namespace MidiLearnMenuIds;
    // Forget is enabled only while a CC is bound, and then names it, as in Forget MIDI CC 74.
    const bool bound = state.boundController.has_value();
    // A learn under way is shown by its tick; Cancel stays in place, greyed, when there is none.
    std::vector<SettingsMenuItem> items { settingsMenuItem (learn, "Learn MIDI CC", state.learningThis, true),
                                          settingsMenuItem (cancelLearn, "Cancel MIDI Learn", false, state.learningThis),
                                          settingsMenuItem (forget, bound ? "Forget MIDI CC " + juce::String (*state.boundController) : juce::String ("Forget MIDI CC"),
                                                false, bound) };
    // The toggle item appears only for switches and choices; it is enabled only when bound and
    // ticked when the binding already toggles.
    if (targetTakesToggleMode (state.target))
        items.push_back (settingsMenuItem (toggleOnPress, "Toggle on each press", state.togglesOnPress, bound));
    return items;
}

void applyMidiLearnMenuResult (RigforgeAudioProcessor& processor, MidiTarget target, int result)
{
    using namespace MidiLearnMenuIds;
    switch (result)
    {
        case learn: processor.learnMidiCc (target); break;
        case cancelLearn:
            // Only this control's learn: another control's stays armed.
            if (processor.getMidiLearnTarget() == std::optional<MidiTarget> (target))
                processor.cancelMidiLearn();
            break;
        case forget: processor.forgetMidiCc (target); break;
        case toggleOnPress:
            // Flips the stored flag, so choosing the item twice restores it; with no binding, or
            // for a floating target, nothing changes.
            if (const auto binding = processor.getMidiBindings().find (target); binding && targetTakesToggleMode (target))
                processor.setMidiToggleMode (target, ! binding->togglesOnPress);
            break;
        default: break;
    }
}

void tagMidiTarget (juce::Component& component, const juce::String& parameterId)
{
    // The stored string is the parameter ID itself, later read back through MidiTarget::fromName
    // and compared with target.name().
    if (MidiTarget::forParameterId (parameterId).has_value())
        component.getProperties().set (kTargetProperty, parameterId);
}

juce::Component* findMidiTargetComponent (juce::Component* component)
{
    // Walks from the component up through its parents and returns the first tagged one, the
    // component itself included.
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (c->getProperties().contains (kTargetProperty))
            return c;
    return nullptr;
}

juce::Component* findMidiTargetControl (juce::Component& root, MidiTarget target)
{
    if (root.getProperties()[kTargetProperty].toString() == target.name())
        return &root;
    // Searches depth-first in child order; hidden children and everything inside them are skipped,
    // though root is checked even when hidden.
    for (auto* child : root.getChildren())
        if (child->isVisible())
            if (auto* found = findMidiTargetControl (*child, target))
                return found;
    return nullptr;
}

std::optional<MidiTarget> findMidiTarget (const juce::Component* component)
{
    // The cast only lets the shared lookup run; the lookup reads properties and changes nothing.
    auto* tagged = findMidiTargetComponent (const_cast<juce::Component*> (component));
    if (tagged == nullptr)
        return std::nullopt;
    return MidiTarget::fromName (tagged->getProperties()[kTargetProperty].toString());
}

void MidiLearnMouseHook::mouseDown (const juce::MouseEvent& e)
{
    // Only popup-menu clicks act, and only when a handler is set.
    if (! e.mods.isPopupMenu() || ! onRightClick)
        return;
    auto* control = findMidiTargetComponent (e.eventComponent);
    if (control == nullptr)
        return;
    // A greyed control (CAB without a cabinet, IR VOICE without a response) can still be bound.
    if (const auto target = findMidiTarget (control))
        onRightClick (*target, *control);
}
} // namespace rigforge
