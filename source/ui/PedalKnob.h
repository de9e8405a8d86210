#pragma once

// The pedalboard's rotary knob: a 270-degree value arc around a shaded body with a pointer, and an
// optional outer ring that the window uses as a level meter.

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/IgnoresPopupClicks.h"

namespace rigforge
{
class PedalKnob : public IgnoresPopupClicks<juce::Slider>
{
public:
    /** The knob's travel: from lower left, clockwise over the top, to lower right. */
    static constexpr float kStartAngle = juce::MathConstants<float>::pi * 1.25f;
    static constexpr float kEndAngle = juce::MathConstants<float>::pi * 2.75f;

    /** A transparent tip colour draws the pointer's tip in the value colour. */
    PedalKnob (juce::Colour valueColour, juce::Colour tipColour);

    /** The outer ring: drawn only in a visible colour and above a level of 0.001. */
    void setRingColour (juce::Colour colour);
    void setRingLevel (float level);
    juce::Colour getRingColour() const noexcept { return ringColour; }
    float getRingLevel() const noexcept { return ringLevel; }

    juce::Colour getValueColour() const noexcept { return valueColour; }
    juce::Colour getTipColour() const noexcept { return tipColour; }

    /** The angle (clockwise from the top) that points at this proportion of the travel. */
    static float angleForProportion (float proportion) noexcept;
    /** The disc the knob's arcs are drawn around: the component less 4 pixels on each side. */
    static juce::Rectangle<float> knobArea (juce::Rectangle<int> localBounds) noexcept;
    /** The same for a knob that shows a ring: smaller by as much as the ring reaches past those
        4 pixels, so that the ring stays inside the component instead of being cut off. */
    static juce::Rectangle<float> knobAreaWithRing (juce::Rectangle<int> localBounds) noexcept;

    void paint (juce::Graphics&) override;

private:
    void drawRing (juce::Graphics&, juce::Point<float> centre, float radius) const;
    void drawBody (juce::Graphics&, juce::Point<float> centre, float radius) const;
    void drawPointer (juce::Graphics&, juce::Point<float> centre, float radius, float angle) const;

    juce::Colour valueColour, tipColour;
    juce::Colour ringColour { juce::Colours::transparentBlack };
    float ringLevel = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PedalKnob)
};
} // namespace rigforge
