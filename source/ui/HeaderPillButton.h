/*
 * Declares a momentary pill component with a label and colour set at construction and a public
 * click callback. Every mouse handler repaints, so the held and hover looks follow the mouse as it
 * enters, leaves, presses and releases; only mouseUp can fire the click.
 */
#pragma once

// A momentary pill (Load NAM, RESET, ×): the header pill's look, lit only while held down.

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace rigforge
{
class HeaderPillButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    HeaderPillButton (const juce::String& label, juce::Colour colour, std::function<void()> onClick = {});

    // Can be reassigned after construction; left empty, a release only repaints.
    std::function<void()> onClick;

    void setLabel (const juce::String& newLabel);
    const juce::String& getLabel() const noexcept { return label; }
    juce::Colour getColour() const noexcept { return colour; }

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override { repaint(); }

private:
    juce::String label;
    juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderPillButton)
};
} // namespace rigforge
