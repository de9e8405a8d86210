/*
 * Paints the quick-start card's framed background and its body text. Both components let mouse
 * clicks pass through, so the window's buttons placed over them are the only parts that respond.
 * The body's lines are one static list shared by every instance and drawn with bodyFont(), whose
 * height the window's layout also uses.
 */
#include "ui/QuickStartCard.h"

namespace rigforge
{
QuickStartCardComponent::QuickStartCardComponent()
{
    // Neither this component nor any child takes clicks; they fall to whatever lies beneath.
    setInterceptsMouseClicks (false, false);
}

void QuickStartCardComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    constexpr float radius = 12.0f;

    // Painted in order: a dark copy shifted 5 pixels down, the gradient body, a gradient outline
    // inset by 0.75, then a 5-pixel accent bar that runs from 12 pixels below the top to 12 above
    // the bottom.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x52));
    g.fillRoundedRectangle ({ 0.0f, 5.0f, w, h }, radius);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1e2434), 0.0f, 0.0f, juce::Colour (0xff141823), w, h, false));
    g.fillRoundedRectangle ({ 0.0f, 0.0f, w, h }, radius);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xc7468eff), 0.0f, 0.0f,
                                             juce::Colours::white.withAlpha ((juce::uint8) 0x2e), w, 0.0f, false));
    g.drawRoundedRectangle ({ 0.75f, 0.75f, w - 1.5f, h - 1.5f }, radius, 2.2f);

    g.setColour (juce::Colour (0xf23684ff));
    g.fillRoundedRectangle ({ 10.0f, 12.0f, 5.0f, h - 24.0f }, 2.5f);
}

QuickStartBodyComponent::QuickStartBodyComponent()
{
    setInterceptsMouseClicks (false, false);
}

const juce::StringArray& QuickStartBodyComponent::lines()
{
    // Built once on first use and shared by every instance.
    static const juce::StringArray text {
        // Spelled out as strings: a bare CharPointer_UTF8 would decay to const char* and lose its encoding.
        juce::String (juce::CharPointer_UTF8 ("1. Plug in and start playing \xe2\x80\x94 it\xe2\x80\x99s ready to go.")),
        "2. Choose a Scene from the dropdown to explore.",
        "3. Want more amp tones? Connect to Tone3000.",
        "4. Got amp profiles saved locally? Use Load NAM.",
        juce::String (juce::CharPointer_UTF8 ("Tip: Use the \xe2\x9a\x99 cog to revisit this guide.")),
    };
    return text;
}

void QuickStartBodyComponent::paint (juce::Graphics& g)
{
    const auto font = bodyFont();
    const int fontHeight = juce::roundToInt (font.getHeight());
    g.setFont (font);
    g.setColour (juce::Colour (0xffd2dcec));
    int y = 0;
    for (const auto& line : lines())
    {
        // Each line gets a box two pixels taller than the font, and lines step by the font height
        // plus 6. With the 16-pixel font the five lines start at 0, 22, 44, 66 and 88. A line too
        // long for the width is cut with an ellipsis.
        g.drawText (line, 0, y, getWidth(), fontHeight + 2, juce::Justification::topLeft, true);
        y += fontHeight + 6;
    }
}
} // namespace rigforge
