#pragma once

// A latching pill (TUNER, STEREO, EQ ...): lit while its state function says on. It polls the
// state function on a timer, so it follows changes made elsewhere.

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace rigforge
{
class HeaderPillToggle : public juce::Component, public juce::Timer
{
public:
    static constexpr int kPollIntervalMs = 50;

    /** Starts polling the state function at once. */
    HeaderPillToggle (const juce::String& label, juce::Colour colour, std::function<void()> onClick,
                      std::function<bool()> state);

    std::function<void()> onClick;
    std::function<bool()> state;

    const juce::String& getLabel() const noexcept { return label; }
    juce::Colour getColour() const noexcept { return colour; }
    bool isShownOn() const noexcept { return lastState; }

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override { repaint(); }
    void timerCallback() override;

private:
    bool readState() const;

    juce::String label;
    juce::Colour colour;
    bool lastState = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderPillToggle)
};
} // namespace rigforge
