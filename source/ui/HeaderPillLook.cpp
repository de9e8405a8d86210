/*
 * Picks a pill's fill, outline and text colours from one base colour and its state, and paints a
 * rounded pill with a centred bold label. paint fits the shape with the pill helpers, fills and
 * outlines it, then draws the label inside labelArea using labelFont. The font is measured against
 * that same area, so the label that is sized is the label that is drawn.
 */
#include "ui/HeaderPillLook.h"

#include "ui/PillGeometry.h"

namespace rigforge
{
namespace
{
constexpr float kPressedDarkening = 0.07f;
const juce::Colour kOnOutline { 0x5410141c };
const juce::Colour kOnOutlineHovered { 0x6e10141c };
const juce::Colour kOnText { 0xff12161e };
constexpr juce::uint8 kOffFillAlpha = 0x1f;
constexpr juce::uint8 kOffFillAlphaHovered = 0x2e;
constexpr juce::uint8 kOffOutlineAlpha = 0x61;
constexpr juce::uint8 kOffOutlineAlphaHovered = 0x8c;
const juce::Colour kOffText { 0xffecf3ff };
constexpr float kLabelFontHeight = 13.6f;
constexpr float kLabelEndMargin = 6.0f;
constexpr float kSmallestLabelFontHeight = 9.0f;
} // namespace

HeaderPillLook HeaderPillLook::lookFor (juce::Colour colour, bool on, bool pressed, bool hovered)
{
    // When on, the pill uses its full colour, a little darker while pressed, with dark text. When
    // off, it uses alpha tints of the colour with light text, and hover raises both alphas.
    if (on)
        return { pressed ? colour.darker (kPressedDarkening) : colour, hovered ? kOnOutlineHovered : kOnOutline, kOnText };
    return { colour.withAlpha (hovered ? kOffFillAlphaHovered : kOffFillAlpha),
             colour.withAlpha (hovered ? kOffOutlineAlphaHovered : kOffOutlineAlpha), kOffText };
}

juce::Rectangle<float> HeaderPillLook::labelArea (juce::Rectangle<float> pillBounds) noexcept
{
    // The margin is capped at a quarter of the width, so the area is never negative: a 16-wide
    // pill loses 4 at each end rather than 6.
    return pillBounds.reduced (juce::jmin (kLabelEndMargin, pillBounds.getWidth() * 0.25f), 0.0f);
}

juce::Font HeaderPillLook::labelFont (const juce::String& label, juce::Rectangle<float> pillBounds)
{
    juce::Font font (kLabelFontHeight, juce::Font::bold);
    const float room = labelArea (pillBounds).getWidth();
    const float needed = font.getStringWidthFloat (label);
    // An empty label measures 0 and returns here, so the division below never sees zero.
    if (needed <= room || needed <= 0.0f)
        return font;
    // Text width follows the height only roughly (glyph advances are rounded), so step down
    // from the proportional guess until the label fits.
    font.setHeight (juce::jmax (kSmallestLabelFontHeight, kLabelFontHeight * room / needed));
    // Example: with room 60 and needed 80, the font starts at 13.6 × 60 / 80 = 10.2 and then steps
    // down by 0.1. It stops at 9 even if the label still overflows.
    while (font.getStringWidthFloat (label) > room && font.getHeight() > kSmallestLabelFontHeight)
        font.setHeight (juce::jmax (kSmallestLabelFontHeight, font.getHeight() - 0.1f));
    return font;
}

void HeaderPillLook::paint (juce::Graphics& g, juce::Rectangle<int> localBounds, const juce::String& label) const
{
    const auto shape = pill::fittedBounds (localBounds);
    const float radius = pill::cornerRadiusFor (shape);
    g.setColour (fill);
    g.fillRoundedRectangle (shape, radius);
    g.setColour (outline);
    // The outline is inset, and its radius reduced by the same amount and clamped at 0, so the
    // stroke follows the fill's curve.
    g.drawRoundedRectangle (shape.reduced (pill::kOutlineInset), juce::jmax (0.0f, radius - pill::kOutlineInset), 1.0f);
    g.setColour (text);
    g.setFont (labelFont (label, shape));
    g.drawText (label, labelArea (shape), juce::Justification::centred, false);
}
} // namespace rigforge
