#pragma once

// The player's MIDI bindings: which Control Change drives which control, and how. One CC may
// drive several controls; a control has at most one CC. Saved as their own child element of the
// state block, read back binding by binding so that one bad entry costs only itself.
// Message thread; the audio thread plays a MidiBindingTable copied from it.

#include <optional>
#include <vector>

#include <juce_core/juce_core.h>

#include "content/midi/MidiTarget.h"

namespace rigforge
{
struct MidiBinding
{
    int controller = 0; // 0..127
    MidiTarget target = MidiTarget::parameter (0);
    /** "Toggle on each press": a switch flips and a choice steps on each press instead of
        following the controller's value. */
    bool togglesOnPress = false;

    bool operator== (const MidiBinding& other) const noexcept
    {
        return controller == other.controller && target == other.target && togglesOnPress == other.togglesOnPress;
    }
};

class MidiBindings
{
public:
    static constexpr const char* kElementTag = "midiBindings";
    static constexpr const char* kBindingTag = "binding";
    static constexpr const char* kControllerAttribute = "cc";
    static constexpr const char* kTargetAttribute = "target";
    static constexpr const char* kToggleAttribute = "toggle";

    /** Binds `controller` to `target`; the target's earlier binding, if any, is replaced (its
        toggle mode is kept unless `togglesOnPress` is given). False for a controller outside 0..127. */
    bool bind (int controller, MidiTarget target, std::optional<bool> togglesOnPress = std::nullopt);
    /** Removes the target's binding; false when it had none. */
    bool forget (MidiTarget target);
    /** Sets "Toggle on each press" for the target's binding; false when it has none. */
    bool setTogglesOnPress (MidiTarget target, bool toggles);
    std::optional<MidiBinding> find (MidiTarget target) const;
    void clear() { bindings.clear(); }

    /** In the order they were made. */
    const std::vector<MidiBinding>& all() const noexcept { return bindings; }
    bool isEmpty() const noexcept { return bindings.empty(); }
    bool operator== (const MidiBindings& other) const noexcept { return bindings == other.bindings; }

    std::unique_ptr<juce::XmlElement> toXml() const;
    /** Reads the element `toXml` writes (nullptr gives no bindings). A binding that is malformed,
        out of range or names a target already bound is dropped; the others are kept. */
    static MidiBindings fromXml (const juce::XmlElement* element);

    /** Reads "CC:TARGET[:toggle]" (TARGET a parameter ID or scene+, scene-, tuner, tap). On a
        malformed text, nothing, and `error` says what is wrong. */
    static std::optional<MidiBinding> parseMapping (const juce::String& text, juce::String& error);

private:
    std::vector<MidiBinding> bindings;
};
} // namespace rigforge
