#pragma once

// The quick-start card shown over the window on first launch: its framed background and the
// body's numbered lines. The title, the buttons and the close pill are the window's own children
// placed over the card.

#include <juce_gui_basics/juce_gui_basics.h>

namespace rigforge
{
class QuickStartCardComponent : public juce::Component
{
public:
    QuickStartCardComponent();
    void paint (juce::Graphics&) override;
};

class QuickStartBodyComponent : public juce::Component
{
public:
    static constexpr float kFontHeight = 16.0f;

    QuickStartBodyComponent();
    static const juce::StringArray& lines();
    static juce::Font bodyFont() { return juce::Font (kFontHeight); }
    void paint (juce::Graphics&) override;
};
} // namespace rigforge
