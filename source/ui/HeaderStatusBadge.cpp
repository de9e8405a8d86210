/*
 * Stores the badge's text and colours, then paints a fully rounded pill with a faint outline in
 * the text colour and the text centred on one line.
 */
#include "ui/HeaderStatusBadge.h"

namespace rigforge
{
void HeaderStatusBadge::setBadge (const juce::String& newText, juce::Colour fill, juce::Colour textCol)
{
    text = newText.trim().toUpperCase();
    fillColour = fill;
    textColour = textCol;
    // Text that is only whitespace becomes empty after trimming and hides the badge.
    setVisible (text.isNotEmpty());
    repaint();
}

void HeaderStatusBadge::paint (juce::Graphics& g)
{
    if (text.isEmpty())
        return;
    const auto bounds = getLocalBounds().toFloat();
    const float corner = bounds.getHeight() * 0.5f;
    g.setColour (fillColour);
    g.fillRoundedRectangle (bounds, corner);
    g.setColour (textColour.withAlpha ((juce::uint8) 0x38));
    g.drawRoundedRectangle (bounds.reduced (0.6f), corner, 0.9f);
    g.setColour (textColour);
    g.setFont (badgeFont());
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
}
} // namespace rigforge
