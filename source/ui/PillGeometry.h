#pragma once

// The footswitch and header pills share one shape: 20 pixels high, 44 to 74 wide, centred in the
// component (a narrow component's pill overflows it on both sides).

#include <juce_graphics/juce_graphics.h>

namespace rigforge::pill
{
inline constexpr float kHeight = 20.0f;
inline constexpr float kMinWidth = 44.0f;
inline constexpr float kMaxWidth = 74.0f;
inline constexpr float kCornerRadius = 10.0f;
inline constexpr float kOutlineInset = 0.5f;
inline constexpr float kOutlineRadius = 9.5f;

/** The pill's width for a component of this width: the width less 6, kept within 44..74. */
float widthFor (int componentWidth) noexcept;

/** The pill's rectangle inside a component's local bounds: centred horizontally, its top 10 pixels
    above the vertical centre. */
juce::Rectangle<float> bounds (juce::Rectangle<int> localBounds) noexcept;
/** The header pills' rectangle: the same shape, kept inside the component, so that a small
    button (the cog, a close "×") is drawn whole instead of clipped at its edges. */
juce::Rectangle<float> fittedBounds (juce::Rectangle<int> localBounds) noexcept;

/** The corner radius of a pill of this rectangle: round ends even when it is lower than usual. */
float cornerRadiusFor (juce::Rectangle<float> pillBounds) noexcept;
} // namespace rigforge::pill
