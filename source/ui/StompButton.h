#pragma once

// A pedal's footswitch: a pill that reads "ACTIVE" in the pedal's accent colour or "BYPASS" in
// dark grey. It calls its click function on release and polls its state function on a timer, so
// it follows changes made by the host or a scene.

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace rigforge
{
class StompButton : public juce::Component, public juce::Timer
{
public:
    explicit StompButton (const juce::String& switchParameterId);

    /** Called when the switch is clicked (not at the end of a drag). */
    std::function<void()> onClick;
    /** Whether the pedal is on. */
    std::function<bool()> state;

    const juce::String& getSwitchParameterId() const noexcept { return switchParameterId; }
    juce::Colour getAccentColour() const noexcept { return accentColour; }
    /** The state shown (read from the state function at the last click or poll). */
    bool isShownActive() const noexcept { return lastState; }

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
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override { repaint(); }
    void timerCallback() override;

private:
    bool readState() const;

    juce::String switchParameterId;
    juce::Colour accentColour;
    bool lastState = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StompButton)
};
} // namespace rigforge
