#pragma once

// The coloured pill in the header's information area that names the loaded model's kind
// ("AMP HEAD", "FULL RIG" ...). Hidden while it has no text.

#include <juce_gui_basics/juce_gui_basics.h>

namespace rigforge
{
class HeaderStatusBadge : public juce::Component
{
public:
    static juce::Font badgeFont() { return juce::Font (10.0f, juce::Font::bold); }

    /** Trims and upper-cases the text; the badge shows exactly when the text is not empty. */
    void setBadge (const juce::String& text, juce::Colour fill, juce::Colour textColour);
    void clear() { setBadge ({}, fillColour, textColour); }

    const juce::String& getText() const noexcept { return text; }
    juce::Colour getFillColour() const noexcept { return fillColour; }
    juce::Colour getTextColour() const noexcept { return textColour; }

    void paint (juce::Graphics&) override;

private:
    juce::String text;
    juce::Colour fillColour, textColour;
};
} // namespace rigforge
