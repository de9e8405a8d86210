#pragma once

// The menu a right-click opens on any control that MIDI can drive: "Learn MIDI CC", "Cancel MIDI
// Learn", "Forget MIDI CC" (with the bound CC's number) and, for switches and choices, "Toggle on
// each press". One builder and one applier serve every control: a control only carries the name of
// the target it drives (tagMidiTarget), and the window's mouse hook finds it under a right-click.

#include <functional>
#include <optional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "content/midi/MidiTarget.h"
#include "ui/SettingsMenu.h"

class RigforgeAudioProcessor;

namespace rigforge
{
/** What the menu shows for one target, read when it opens. */
struct MidiLearnMenuState
{
    MidiTarget target = MidiTarget::parameter (0);
    bool learningThis = false;
    std::optional<int> boundController;
    bool togglesOnPress = false;
};

namespace MidiLearnMenuIds
{
inline constexpr int learn = 1, cancelLearn = 2, forget = 3, toggleOnPress = 4;
} // namespace MidiLearnMenuIds

/** Switches and choices can flip or step on each press; knobs, faders and actions cannot. */
bool targetTakesToggleMode (MidiTarget target) noexcept;

/** The control's name as the player reads it: the parameter's name, or the action's. */
juce::String midiTargetDisplayName (MidiTarget target);

MidiLearnMenuState readMidiLearnMenuState (RigforgeAudioProcessor& processor, MidiTarget target);
std::vector<SettingsMenuItem> buildMidiLearnMenuItems (const MidiLearnMenuState& state);
/** Applies a chosen item to the processor; 0 (dismissed) and unknown ids do nothing. */
void applyMidiLearnMenuResult (RigforgeAudioProcessor& processor, MidiTarget target, int result);

/** Marks a component as the face of `parameterId`'s control (an unknown ID marks nothing). */
void tagMidiTarget (juce::Component& component, const juce::String& parameterId);
/** The target of the component or of the nearest parent that carries one. */
std::optional<MidiTarget> findMidiTarget (const juce::Component* component);
/** The component that carries the target found from `component` (itself or a parent). */
juce::Component* findMidiTargetComponent (juce::Component* component);
/** The first visible control inside `root` (or `root` itself) that drives `target`, or nullptr. */
juce::Component* findMidiTargetControl (juce::Component& root, MidiTarget target);

/** Listens to every component inside the window and calls `onRightClick` when a right-click lands
    on a control that carries a target. */
class MidiLearnMouseHook : public juce::MouseListener
{
public:
    std::function<void (MidiTarget, juce::Component&)> onRightClick;

    void mouseDown (const juce::MouseEvent& e) override;
};
} // namespace rigforge
