#include "ui/HeaderPillToggle.h"

#include "ui/HeaderPillLook.h"

namespace rigforge
{
HeaderPillToggle::HeaderPillToggle (const juce::String& labelText, juce::Colour pillColour,
                                    std::function<void()> clickFunction, std::function<bool()> stateFunction)
    : onClick (std::move (clickFunction)),
      state (std::move (stateFunction)),
      label (labelText),
      colour (pillColour)
{
    lastState = readState();
    startTimer (kPollIntervalMs);
}

void HeaderPillToggle::paint (juce::Graphics& g)
{
    HeaderPillLook::lookFor (colour, lastState, isMouseButtonDown(), isMouseOver()).paint (g, getLocalBounds(), label);
}

void HeaderPillToggle::mouseUp (const juce::MouseEvent& event)
{
    if (event.mouseWasDraggedSinceMouseDown())
    {
        repaint();
        return;
    }
    if (onClick)
        onClick();
    lastState = readState();
    repaint();
}

void HeaderPillToggle::timerCallback()
{
    const bool now = readState();
    if (now != lastState)
    {
        lastState = now;
        repaint();
    }
}

bool HeaderPillToggle::readState() const
{
    return state ? state() : false;
}
} // namespace rigforge
