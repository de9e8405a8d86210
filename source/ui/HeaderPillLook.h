#pragma once

// How the header pills (toggles and momentary buttons) are painted: lit in their colour when on,
// a faint tint of it when off.

#include <juce_gui_basics/juce_gui_basics.h>

namespace rigforge
{
struct HeaderPillLook
{
    juce::Colour fill, outline, text;

    static HeaderPillLook lookFor (juce::Colour colour, bool on, bool pressed, bool hovered);

    /** Paints the pill with its label inside a component's local bounds. */
    void paint (juce::Graphics&, juce::Rectangle<int> localBounds, const juce::String& label) const;
};
} // namespace rigforge
