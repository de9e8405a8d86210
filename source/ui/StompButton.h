#pragma once

// A pedal's footswitch: a pill that reads "ACTIVE" in the pedal's accent colour or "BYPASS" in
// dark grey. It calls its click function on release and polls its state function on a timer, so
// it follows changes made by the host or a scene.

#include <functional>

#include "ui/PolledSwitch.h"

namespace rigforge
{
class StompButton : public PolledSwitch
{
public:
    explicit StompButton (const juce::String& switchParameterId);

    const juce::String& getSwitchParameterId() const noexcept { return switchParameterId; }
    juce::Colour getAccentColour() const noexcept { return accentColour; }
    /** The state shown (read from the state function at the last click or poll). */
    bool isShownActive() const noexcept { return shownState(); }

    /** The colours the switch is painted in. */
    struct Look
    {
        juce::Colour fill, outline, text;
        juce::String label;
        bool hasInnerPill = false;
        juce::Colour innerTop, innerBottom;
    };
    static Look lookFor (juce::Colour accent, bool active, bool pressed, bool hovered);

    void paint (juce::Graphics&) override;
private:
    juce::String switchParameterId;
    juce::Colour accentColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StompButton)
};
} // namespace rigforge
