#pragma once

// What the footswitch and the latching pills share: a click function called on release (not at
// the end of a drag), a state function polled on a timer, and a repaint whenever the state shown
// changes, so the control follows changes made by the host or a scene.

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace rigforge
{
class PolledSwitch : public juce::Component, public juce::Timer
{
public:
    PolledSwitch (std::function<void()> clickFunction = {}, std::function<bool()> stateFunction = {});

    /** Called when the switch is clicked (not at the end of a drag). */
    std::function<void()> onClick;
    /** Whether the switch is on. */
    std::function<bool()> state;

    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override { repaint(); }
    void timerCallback() override;

protected:
    /** The state shown: read from the state function at the last click or poll. */
    bool shownState() const noexcept { return lastState; }
    bool readState() const;

private:
    bool lastState = false;
};
} // namespace rigforge
