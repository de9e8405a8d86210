/*
 * Paints the footswitch pill. The static lookFor turns the accent colour and the active, pressed
 * and hovered flags into a Look without needing a component, so its colours can be checked on
 * their own. paint asks lookFor for the look of the polled shown state and the current mouse
 * state, then draws it in layers: the fill, a shaded inner pill (bypass only), the outline, and
 * the centred bold label last so it sits on top.
 */
#include "ui/StompButton.h"

#include "ui/PedalAccents.h"
#include "ui/PillGeometry.h"

namespace rigforge
{
namespace
{
// Pressing an active switch darkens its accent by this amount; the bypass look has no pressed
// variant and looks the same whether or not it is pressed.
constexpr float kPressedDarkening = 0.06f;
const juce::Colour kActiveOutline { 0x480f121c };
const juce::Colour kActiveOutlineHovered { 0x5f0f121c };
const juce::Colour kActiveText { 0xc80a0e18 };

const juce::Colour kBypassFill { 0xff141822 };
const juce::Colour kBypassOutline { 0x6e606e8a };
const juce::Colour kBypassOutlineHovered { 0x8c606e8a };
const juce::Colour kBypassInnerTop { 0xff2b3344 };
const juce::Colour kBypassInnerTopHovered { 0xff3a4251 };
const juce::Colour kBypassInnerBottom { 0xff1e2330 };
const juce::Colour kBypassText { 0xff586684 };

constexpr float kInnerInset = 2.0f;
constexpr float kInnerRadius = 8.0f;
constexpr float kLabelFontHeight = 10.0f;
} // namespace

// The accent is picked once from the switch id, so a switch keeps one colour for its whole life.
StompButton::StompButton (const juce::String& switchId)
    : switchParameterId (switchId),
      accentColour (pedalAccentColour (switchId))
{
}

StompButton::Look StompButton::lookFor (juce::Colour accent, bool active, bool pressed, bool hovered)
{
    Look look;
    // The active look returns early with hasInnerPill still false, so innerTop and innerBottom are
    // left at their defaults and never drawn.
    if (active)
    {
        look.fill = pressed ? accent.darker (kPressedDarkening) : accent;
        look.outline = hovered ? kActiveOutlineHovered : kActiveOutline;
        look.text = kActiveText;
        look.label = "ACTIVE";
        return look;
    }
    look.fill = kBypassFill;
    look.outline = hovered ? kBypassOutlineHovered : kBypassOutline;
    look.text = kBypassText;
    look.label = "BYPASS";
    look.hasInnerPill = true;
    look.innerTop = hovered ? kBypassInnerTopHovered : kBypassInnerTop;
    look.innerBottom = kBypassInnerBottom;
    return look;
}

void StompButton::paint (juce::Graphics& g)
{
    // shownState is the value read at the last click or poll, so a change made elsewhere shows
    // only after the next poll.
    const auto look = lookFor (accentColour, shownState(), isMouseButtonDown(), isMouseOver());
    const auto shape = pill::bounds (getLocalBounds());

    g.setColour (look.fill);
    g.fillRoundedRectangle (shape, pill::kCornerRadius);

    if (look.hasInnerPill)
    {
        // Inset by kInnerInset on every side and shaded by a vertical gradient from innerTop at
        // its top edge to innerBottom at its bottom edge.
        const auto inner = shape.reduced (kInnerInset);
        g.setGradientFill (juce::ColourGradient (look.innerTop, inner.getCentreX(), inner.getY(), look.innerBottom,
                                                 inner.getCentreX(), inner.getBottom(), false));
        g.fillRoundedRectangle (inner, kInnerRadius);
    }

    // Drawn after the fills so the outline stays visible over the inner pill.
    g.setColour (look.outline);
    g.drawRoundedRectangle (shape.reduced (pill::kOutlineInset), pill::kOutlineRadius, 1.0f);

    g.setColour (look.text);
    g.setFont (juce::Font (kLabelFontHeight, juce::Font::bold));
    g.drawText (look.label, shape, juce::Justification::centred, false);
}
} // namespace rigforge
