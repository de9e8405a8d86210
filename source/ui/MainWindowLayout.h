#pragma once

// Where everything on the main window goes, for a given window size: header knobs, the row-1
// boxes, the pedal rows, the TREMVERB box, the bottom pills, the tuner overlay and the quick-start
// card. Pure arithmetic (integer, truncating), so it is checked without a display.

#include <array>

#include <juce_graphics/juce_graphics.h>

namespace rigforge
{
struct HeaderKnobSlots
{
    juce::Rectangle<int> name, knob, value;
};

struct QuickStartLayout
{
    juce::Rectangle<int> card, title, close, body, manual, openSettings;
};

struct MainWindowLayout
{
    enum HeaderKnobIndex { amp, cab, in, out };
    enum PedalIndex { comp, boost, bb, goldDrive, chorus, delay, trem, reverb };

    juce::Rectangle<int> headerBar;
    int headerInfoRight = 0;
    std::array<HeaderKnobSlots, 4> headerKnobs;

    juce::Rectangle<int> sceneBox, eqPanel, irVoiceBox, voicingBox;
    juce::Rectangle<int> irVoiceLabel;
    std::array<juce::Rectangle<int>, 4> voicePills;
    juce::Rectangle<int> voicingLabel, sweetenLabel, voicingKnob, deepPill, brightPill;

    std::array<juce::Rectangle<int>, 8> pedals;
    juce::Rectangle<int> driveOrderTile, tremverbBox;
    int tremverbDividerX = 0;

    juce::Rectangle<int> bottomBar, tunerPill, stereoPill, phonesPill;
    juce::Rectangle<int> tunerOverlay;
    QuickStartLayout quickStart;
};

/** Every rectangle of the window. `lineHeight` is the height of the quick-start body's font. */
MainWindowLayout computeMainWindowLayout (int width, int height, float lineHeight);

/** The quick-start card's parts; W is the window width less its 20-pixel margin, h0 the header band. */
QuickStartLayout computeQuickStartLayout (int W, int h0, float lineHeight);

/** TREM and REVERB inside the TREMVERB box, and the divider between them. */
void layOutTremverb (juce::Rectangle<int> box, juce::Rectangle<int>& trem, juce::Rectangle<int>& reverb, int& dividerX);

/** The ring meter's fill for a level in dBFS: empty at -42 dBFS, full at +6. */
float meterRingLevel (float decibels) noexcept;
} // namespace rigforge
