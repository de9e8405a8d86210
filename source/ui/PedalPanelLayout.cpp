/*
 * Computes where a pedal panel's footswitch, mode buttons, knobs and knob labels go, given only
 * the panel's size. compute carves the inset area from the top: title band, stomp row, then a gap.
 * It takes the mode row from the bottom of what is left and splits the rest into equal knob
 * columns. modeRow centres the buttons across their row. Each band is clipped to the space still
 * left, so a panel that is too small gets zero-height bands rather than negative ones.
 */
#include "ui/PedalPanelLayout.h"

namespace rigforge
{
namespace
{
// The row is count pitches less one gap, held between 170 (or the whole width if narrower) and the
// width. For example, width 200 with two buttons gives 120, raised to 170; each button is (170 -
// 4) / 2 = 83 wide, starting 15 from x. The caller passes a count above zero.
std::vector<juce::Rectangle<int>> modeRow (int x, int y, int width, int height, int count)
{
    using L = PedalPanelLayout;
    std::vector<juce::Rectangle<int>> buttons;
    const int total = juce::jlimit (juce::jmin (width, L::kModeRowMinWidth), width,
                                    count * L::kModeButtonPitch - L::kModeButtonGap);
    const int buttonWidth = (total - (count - 1) * L::kModeButtonGap) / count;
    const int left = x + (width - total) / 2;
    for (int i = 0; i < count; ++i)
        buttons.emplace_back (left + i * (buttonWidth + L::kModeButtonGap), y, buttonWidth, height);
    return buttons;
}
} // namespace

PedalPanelLayout PedalPanelLayout::compute (juce::Rectangle<int> panelBounds, int numKnobs, int numModeButtons,
                                            int preferredKnobSize, int knobCentreY)
{
    PedalPanelLayout layout;
    // Rectangles are local to the panel: only panelBounds' size is used, and the origin is the
    // inset corner.
    const int width = juce::jmax (0, panelBounds.getWidth() - 2 * kInset);
    const int height = juce::jmax (0, panelBounds.getHeight() - 2 * kInset);
    const int x = kInset;
    int y = kInset;

    const int title = juce::jmin (height, kTitleBand);
    y += title;
    int remaining = height - title;

    const int stompRow = juce::jmin (remaining, kStompRow);
    layout.stomp = juce::Rectangle<int> (x, y, width, stompRow).withSizeKeepingCentre (kStompWidth, kStompHeight);
    y += stompRow;
    remaining -= stompRow;

    const int gap = juce::jmin (remaining, kStompGap);
    y += gap;
    remaining -= gap;

    if (numModeButtons > 0)
    {
        const int rowHeight = juce::jmin (remaining, kModeRowHeight);
        // The mode row is placed at the bottom of the remaining space, and the knob band is
        // whatever lies above it.
        layout.modeButtons = modeRow (x, y + remaining - rowHeight, width, rowHeight, numModeButtons);
        remaining -= rowHeight;
    }

    // Returning here also keeps the division by numKnobs below away from zero.
    if (numKnobs <= 0)
        return layout;

    const int columnWidth = width / numKnobs;
    // The knob keeps its preferred size unless its column, or the band less the label height, is
    // smaller. For example, a 150×200 panel with mode buttons and three knobs has width 138 and a
    // band of 114 starting at y 58; columns are 46 wide, so the size is 46 and the centred top is
    // 92.
    const int size = juce::jmax (0, juce::jmin (preferredKnobSize, columnWidth, remaining - kKnobLabelHeight));
    const int centredTop = y + (remaining - size) / 2;
    // A preferred centre becomes a top, clamped so the knob stays inside the band even when the
    // band is shorter than the knob.
    const int knobTop = knobCentreY < 0 ? centredTop
                                        : juce::jlimit (y, juce::jmax (y, y + remaining - size), knobCentreY - size / 2);

    for (int i = 0; i < numKnobs; ++i)
    {
        const int columnX = x + i * columnWidth;
        layout.knobs.emplace_back (columnX + (columnWidth - size) / 2, knobTop, size, size);
        // Labels span the full column at the bottom of the band, wherever the knob was placed.
        layout.knobLabels.emplace_back (columnX, y + remaining - kKnobLabelHeight, columnWidth, kKnobLabelHeight);
    }
    return layout;
}
} // namespace rigforge
