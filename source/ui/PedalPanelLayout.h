#pragma once

// Where a pedal panel puts its children: the title band on top, the footswitch row, the knobs in
// equal columns with their names under them, and an optional row of mode buttons at the bottom.

#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace rigforge
{
struct PedalPanelLayout
{
    static constexpr int kInset = 6;
    static constexpr int kTitleBand = 20;
    static constexpr int kStompRow = 28;
    static constexpr int kStompWidth = 74;
    static constexpr int kStompHeight = 24;
    static constexpr int kStompGap = 4;
    static constexpr int kModeRowHeight = 22;
    static constexpr int kModeButtonPitch = 62;
    static constexpr int kModeButtonGap = 4;
    static constexpr int kModeRowMinWidth = 170;
    static constexpr int kKnobLabelHeight = 14;

    juce::Rectangle<int> stomp;
    std::vector<juce::Rectangle<int>> modeButtons;
    std::vector<juce::Rectangle<int>> knobs;
    std::vector<juce::Rectangle<int>> knobLabels;

    /** `knobCentreY` is the knobs' preferred centre height in the panel; -1 centres them in their band. */
    static PedalPanelLayout compute (juce::Rectangle<int> panelBounds, int numKnobs, int numModeButtons,
                                     int preferredKnobSize, int knobCentreY);
};
} // namespace rigforge
