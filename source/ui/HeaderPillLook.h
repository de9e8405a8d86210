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

    /** The label's room: the pill less a margin at each end, clear of the round ends. */
    static juce::Rectangle<float> labelArea (juce::Rectangle<float> pillBounds) noexcept;

    /** The label's font: bold 13.6, made smaller when the label would otherwise run into the
        pill's ends. */
    static juce::Font labelFont (const juce::String& label, juce::Rectangle<float> pillBounds);

    /** Paints the pill with its label inside a component's local bounds. */
    void paint (juce::Graphics&, juce::Rectangle<int> localBounds, const juce::String& label) const;
};
} // namespace rigforge
