#pragma once

// The tuner's read-out panel: every 33 ms it fetches the pitch detector's published values and
// draws the note, its octave, the deviation in cents, a 15-segment LED strip, the scale labels
// and an info row with the status, the confidence and the input level.

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/TunerReadout.h"

class RigforgeAudioProcessor;

namespace rigforge
{
namespace tuner
{
constexpr int kSegmentCount = 15;
constexpr int kCentreSegment = 7;

/** Whether a freshly fetched readout must be drawn, given the one drawn last. */
bool needsRepaint (const TunerReadout& stored, const TunerReadout& fetched);

/** Where the deviation falls on the strip: 0 (25 cents flat or more) .. 7 (in tune) .. 14. */
float ledPosition (float cents);

enum class Led
{
    unlit,
    centre,
    green,
    red
};

/** How segment `index` (0..14) is lit for a deviation of `cents`. */
Led ledState (int index, float cents);

juce::String noteName (int note);
juce::String octaveText (int note);
juce::String centsText (float cents);
/** "IN TUNE", "SHARP" or "FLAT" for a valid note, otherwise "LISTENING". */
juce::String statusText (const TunerReadout& readout);
juce::String confidenceText (float confidence);
juce::String levelText (float levelDb);

/** The strip's panel inside its band. */
juce::Rectangle<int> ledPanel (juce::Rectangle<int> band);
/** Segment `index` inside the strip's panel. */
juce::Rectangle<int> ledSegment (juce::Rectangle<int> panel, int index);

/** Where the panel's parts go. `reading` is the note row, "Play a note" or "Tuner bypassed";
    the scale shows only under a note's deviation, so it is empty otherwise. */
struct Layout
{
    juce::Rectangle<int> title, reading, strip, scale, info;
};

/** The panel's layout for its bounds: the title at the top, the info row along the bottom, and
    the reading with its strip (and scale) centred in the space between them, so that the panel
    has no empty half. While the tuner is off only the title and "Tuner bypassed" show. */
Layout layoutFor (juce::Rectangle<int> bounds, bool tunerOn, bool noteValid);
} // namespace tuner

class TunerDisplay : public juce::Component, private juce::Timer
{
public:
    explicit TunerDisplay (RigforgeAudioProcessor& processorToPoll);
    ~TunerDisplay() override;

    void paint (juce::Graphics& g) override;
    void resized() override {}

    /** One poll: fetch the readout, keep it, and repaint when the rule asks. */
    void poll();

    /** Draws `readout` until the next poll replaces it. */
    void showReadout (const TunerReadout& readout);
    const TunerReadout& getShownReadout() const noexcept { return shown; }
    int getPollIntervalMs() const noexcept { return getTimerInterval(); }

private:
    void timerCallback() override { poll(); }

    void paintNoteRow (juce::Graphics& g, juce::Rectangle<int> row) const;
    static void paintLedStrip (juce::Graphics& g, juce::Rectangle<int> band, float cents);
    static void paintScale (juce::Graphics& g, juce::Rectangle<int> band);
    void paintInfoRow (juce::Graphics& g, juce::Rectangle<int> row) const;

    RigforgeAudioProcessor& processor;
    TunerReadout shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerDisplay)
};
} // namespace rigforge
