#pragma once

// Where the EQ panel puts its children: a control row (EQ and RESET pills, preset and position
// boxes) under the title, and five fader columns in the band area below, the last one (master)
// set apart by a separator.

#include <array>

#include <juce_graphics/juce_graphics.h>

namespace rigforge
{
struct EQPanelLayout
{
    static constexpr int kNumBands = 5;
    static constexpr int kWideMinimum = 290;

    juce::Rectangle<int> eqPill, resetPill, presetBox, positionBox;
    juce::Rectangle<int> bandArea;
    std::array<juce::Rectangle<int>, kNumBands> bandBackgrounds, nameLabels, faders, valueLabels;
    /** The x of the separator before the master band; 0 for none. */
    int separatorX = 0;

    static EQPanelLayout compute (int width, int height);
};
} // namespace rigforge
