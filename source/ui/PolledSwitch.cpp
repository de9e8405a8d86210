/*
 * Drives a clickable switch whose displayed state is cached in lastState. The cache is refreshed
 * from the state function after each click and on each timer tick, and a repaint happens only when
 * it changes.
 */
#include "ui/PolledSwitch.h"

namespace rigforge
{
PolledSwitch::PolledSwitch (std::function<void()> clickFunction, std::function<bool()> stateFunction)
    : onClick (std::move (clickFunction)), state (std::move (stateFunction))
{
    // Read at construction so that the first poll does not repaint for a state already shown.
    lastState = readState();
}

void PolledSwitch::mouseUp (const juce::MouseEvent& event)
{
    // A right-click opens the window's MIDI menu instead.
    if (event.mouseWasDraggedSinceMouseDown() || event.mods.isPopupMenu())
    {
        // Repainted anyway, as mouseDown was, so the look drawn for the press is redrawn.
        repaint();
        return;
    }
    if (onClick)
        onClick();
    // Read at once so the new state shows without waiting for the next poll.
    lastState = readState();
    repaint();
}

void PolledSwitch::timerCallback()
{
    const bool now = readState();
    if (now != lastState)
    {
        lastState = now;
        repaint();
    }
}

bool PolledSwitch::readState() const
{
    // With no state function, the switch reads as off.
    return state ? state() : false;
}
} // namespace rigforge
