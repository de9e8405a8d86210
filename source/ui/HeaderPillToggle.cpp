/*
 * Draws a latching pill. The PolledSwitch base holds the click and state functions, the timer
 * started here keeps shownState current, and paint passes that state, press and hover to
 * HeaderPillLook.
 */
#include "ui/HeaderPillToggle.h"

#include "ui/HeaderPillLook.h"

namespace rigforge
{
HeaderPillToggle::HeaderPillToggle (const juce::String& labelText, juce::Colour pillColour,
                                    std::function<void()> clickFunction, std::function<bool()> stateFunction)
    : PolledSwitch (std::move (clickFunction), std::move (stateFunction)),
      label (labelText),
      colour (pillColour)
{
    startTimer (kPollIntervalMs);
}

void HeaderPillToggle::paint (juce::Graphics& g)
{
    HeaderPillLook::lookFor (colour, shownState(), isMouseButtonDown(), isMouseOver()).paint (g, getLocalBounds(), label);
}
} // namespace rigforge
