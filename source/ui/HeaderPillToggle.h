#pragma once

// A latching pill (TUNER, STEREO, EQ ...): lit while its state function says on. It polls the
// state function on a timer, so it follows changes made elsewhere.

#include <functional>

#include "ui/PolledSwitch.h"

namespace rigforge
{
class HeaderPillToggle : public PolledSwitch
{
public:
    static constexpr int kPollIntervalMs = 50;

    /** Starts polling the state function at once. */
    HeaderPillToggle (const juce::String& label, juce::Colour colour, std::function<void()> onClick,
                      std::function<bool()> state);

    const juce::String& getLabel() const noexcept { return label; }
    juce::Colour getColour() const noexcept { return colour; }
    bool isShownOn() const noexcept { return shownState(); }

    void paint (juce::Graphics&) override;
private:
    juce::String label;
    juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderPillToggle)
};
} // namespace rigforge
