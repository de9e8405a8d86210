// How the results browser and its two kinds of list rows are drawn.

#include "ui/Tone3000ResultsComponent.h"

namespace rigforge
{
namespace
{
void fillRounded (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::uint32 colour)
{
    g.setColour (juce::Colour (colour));
    g.fillRoundedRectangle (area, corner);
}

// Fills the panel first and then draws the 1-pixel outline. The clip is saved, so excluding the
// caption gap only cuts the outline, and the clip is restored when the function returns. With an
// empty gap, nothing is excluded and the frame is closed.
void panel (juce::Graphics& g, juce::Rectangle<float> area, juce::uint32 fill, juce::uint32 outline,
            juce::Rectangle<int> captionGap = {})
{
    fillRounded (g, area, 10.0f, fill);
    const juce::Graphics::ScopedSaveState keepClip (g);
    if (! captionGap.isEmpty())
        g.excludeClipRegion (captionGap);
    g.setColour (juce::Colour (outline));
    g.drawRoundedRectangle (area, 10.0f, 1.0f);
}

/** Where the details panel's top edge breaks for the details title, whose text sits on that edge
    (the details column starts 16 above the panel): from just left of the text to just right of it,
    and never into the panel's rounded corner. */
juce::Rectangle<int> captionGapFor (const juce::Label& caption, int panelLeft, int edgeY)
{
    // The label's bounds minus its border, shifted by its position into this component's
    // coordinates, so that they compare directly with the panel's bounds.
    const auto textArea = caption.getBorderSize().subtractedFrom (caption.getLocalBounds()) + caption.getPosition();
    if (caption.getText().isEmpty() || textArea.isEmpty())
        return {};
    // The measured text width, capped to the text area. The gap starts no closer than 10 to the
    // panel's left edge, which matches the corner radius. For example, a panel at x 382 and text
    // at x 390 give left = max(392, 387) = 392. The 4-pixel height spans edgeY - 2 to edgeY + 2,
    // so it covers the outline.
    const int textWidth = juce::jmin (textArea.getWidth(), juce::roundToInt (caption.getFont().getStringWidthFloat (caption.getText())));
    const int left = juce::jmax (panelLeft + 10, textArea.getX() - 3);
    const int right = textArea.getX() + textWidth + 3;
    return { left, edgeY - 2, juce::jmax (0, right - left), 4 };
}

// Negative widths and heights clamp to zero, so a window smaller than the margins draws empty
// shapes instead of inverted ones.
juce::Rectangle<float> box (int x, int y, int w, int h)
{
    return juce::Rectangle<int> (x, y, juce::jmax (0, w), juce::jmax (0, h)).toFloat();
}

// The selected colour wins over the odd and even stripes.
juce::uint32 rowColour (int row, bool selected, juce::uint32 odd, juce::uint32 even)
{
    if (selected)
        return 0xff394d6e;
    return (row % 2 != 0) ? odd : even;
}
} // namespace

void Tone3000ResultsComponent::paint (juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    g.fillAll (juce::Colour (0xff0c0f15));

    // The same card, drawn 3 pixels lower in translucent black before the card itself, shows as a
    // shadow below its bottom edge.
    fillRounded (g, box (6, 9, W - 12, H - 12), 12.0f, 0x5a000000);
    const auto card = box (6, 6, W - 12, H - 12);
    fillRounded (g, card, 12.0f, 0xff141820);
    g.setColour (juce::Colour (0xff566684));
    g.drawRoundedRectangle (card, 12.0f, 1.5f);

    panel (g, box (16, 16, W - 32, H - 32), 0xff222834, 0x8c687a9c);
    // A 56-high header band inside the outer panel, underlined by the 2-pixel blue line at y 70.
    fillRounded (g, box (16, 16, W - 32, 56), 10.0f, 0xff2c374a);
    g.setColour (juce::Colour (0xbf62baff));
    g.fillRect (box (16, 70, W - 32, 2));

    // While the overlay is shown, only the one left frame is drawn; there is no right frame and no
    // caption gap.
    if (isInOverlayState())
    {
        panel (g, leftPanelBounds.toFloat(), 0xff1a1f28, 0xff46526c);
        return;
    }
    // The layout keeps the tone list, the details' lists and the description inside these frames.
    panel (g, leftPanelBounds.toFloat(), 0xff1a1f28, 0xff46526c);
    panel (g, rightPanelBounds.toFloat(), 0xff1b202a, 0xff48546e,
           captionGapFor (detailsTitle, rightPanelBounds.getX(), rightPanelBounds.getY()));
}

void Tone3000ResultsComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    const int W = juce::jmax (0, width);
    const int H = juce::jmax (0, height);
    fillRounded (g, box (8, 6, W - 16, H - 12), 8.0f, rowColour (row, rowIsSelected, 0xff191e27, 0xff1d232e));
    if (! juce::isPositiveAndBelow (row, (int) groups.size()))
        return;

    const auto& group = groups[(size_t) row];
    const int textHeight = juce::jmax (0, H - 28);
    const int firstLine = juce::jmin (20, textHeight);
    g.setColour (juce::Colour (0xfff5f6fa));
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawFittedText (fitTone3000ListText (group.title, 68), 20, 14, juce::jmax (0, W - 40), firstLine,
                      juce::Justification::centredLeft, 1);
    g.setColour (juce::Colour (0xffb0bbd1));
    g.setFont (juce::Font (12.5f, juce::Font::plain));
    g.drawFittedText (fitTone3000ListText (tone3000MetaLine (group), 118), 20, 14 + firstLine, juce::jmax (0, W - 40),
                      textHeight - firstLine, juce::Justification::centredLeft, 1);
}

// Uses the same pattern as the tone rows, but reads the owner's variants. The one line of text is
// inset 14 from each side.
void Tone3000ResultsComponent::VariantListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height,
                                                                   bool rowIsSelected)
{
    const int W = juce::jmax (0, width);
    const int H = juce::jmax (0, height);
    fillRounded (g, box (4, 2, W - 8, H - 4), 6.0f, rowColour (row, rowIsSelected, 0xff1b202a, 0xff1f2530));
    if (! juce::isPositiveAndBelow (row, (int) owner->variants.size()))
        return;

    g.setColour (juce::Colour (0xfff5f6fa));
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawFittedText (tone3000VariantLabel (owner->variants[(size_t) row]), 14, 2, juce::jmax (0, W - 28),
                      juce::jmax (0, H - 4), juce::Justification::centredLeft, 1);
}
} // namespace rigforge
