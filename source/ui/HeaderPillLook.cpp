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
} // namespace

HeaderPillLook HeaderPillLook::lookFor (juce::Colour colour, bool on, bool pressed, bool hovered)
{
    if (on)
        return { pressed ? colour.darker (kPressedDarkening) : colour, hovered ? kOnOutlineHovered : kOnOutline, kOnText };
    return { colour.withAlpha (hovered ? kOffFillAlphaHovered : kOffFillAlpha),
             colour.withAlpha (hovered ? kOffOutlineAlphaHovered : kOffOutlineAlpha), kOffText };
}

void HeaderPillLook::paint (juce::Graphics& g, juce::Rectangle<int> localBounds, const juce::String& label) const
{
    const auto shape = pill::bounds (localBounds);
    g.setColour (fill);
    g.fillRoundedRectangle (shape, pill::kCornerRadius);
    g.setColour (outline);
    g.drawRoundedRectangle (shape.reduced (pill::kOutlineInset), pill::kOutlineRadius, 1.0f);
    g.setColour (text);
    g.setFont (juce::Font (kLabelFontHeight, juce::Font::bold));
    g.drawText (label, shape, juce::Justification::centred, false);
}
} // namespace rigforge
