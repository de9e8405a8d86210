/*
 * Paints a momentary pill through HeaderPillLook and calls onClick on release. Passing the held
 * state as both "on" and "pressed" makes the pill lit, and slightly darkened, only while the mouse
 * button is down.
 */
#include "ui/HeaderPillButton.h"

#include "ui/HeaderPillLook.h"

namespace rigforge
{
HeaderPillButton::HeaderPillButton (const juce::String& labelText, juce::Colour pillColour,
                                    std::function<void()> clickFunction)
    : onClick (std::move (clickFunction)),
      label (labelText),
      colour (pillColour)
{
}

void HeaderPillButton::setLabel (const juce::String& newLabel)
{
    if (label != newLabel)
    {
        label = newLabel;
        repaint();
    }
}

void HeaderPillButton::paint (juce::Graphics& g)
{
    const bool held = isMouseButtonDown();
    HeaderPillLook::lookFor (colour, held, held, isMouseOver()).paint (g, getLocalBounds(), label);
}

void HeaderPillButton::mouseUp (const juce::MouseEvent& event)
{
    repaint();
    // A press that was dragged before release does not count as a click, and an empty onClick is
    // skipped.
    if (! event.mouseWasDraggedSinceMouseDown() && onClick)
        onClick();
}
} // namespace rigforge
