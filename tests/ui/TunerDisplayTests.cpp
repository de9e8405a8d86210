// The tuner display: when a poll repaints, which LEDs light, the note, octave, cents and info
// texts, the panel drawn into an image at points its frame fixes, and a real low E string played
// through the processor reading E2 in the window.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "content/parameters/ParameterIds.h"
#include "engine/RigforgeAudioProcessor.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"
#include "support/UiTestSupport.h"
#include "ui/RigforgeAudioProcessorEditor.h"
#include "ui/TunerDisplay.h"

namespace rigforge
{
namespace
{
using Rect = juce::Rectangle<int>;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TunerReadout aReadout (bool on, bool valid, int note, float cents, float confidence, float levelDb)
{
    TunerReadout r;
    r.tunerOn = on;
    r.noteValid = valid;
    r.note = note;
    r.cents = cents;
    r.confidence = confidence;
    r.levelDb = levelDb;
    return r;
}

//==============================================================================
TEST (TunerDisplayRules, RepaintsOnlyWhenTheRuleAsks)
{
    const auto off = aReadout (false, true, 40, 2.0f, 0.8f, -30.0f);
    const auto on = aReadout (true, true, 40, 2.0f, 0.8f, -30.0f);
    struct Case
    {
        const char* what;
        TunerReadout stored, fetched;
        bool repaint;
    };
    auto with = [] (TunerReadout r, auto change) { change (r); return r; };
    const Case cases[] = {
        { "nothing changed, tuner off", off, off, false },
        { "nothing changed, tuner on (every tick)", on, on, true },
        { "level +0.8 dB, off", off, with (off, [] (auto& r) { r.levelDb += 0.8f; }), false },
        { "level +1.2 dB, off", off, with (off, [] (auto& r) { r.levelDb += 1.2f; }), true },
        { "level -1.2 dB, off", off, with (off, [] (auto& r) { r.levelDb -= 1.2f; }), true },
        { "cents +0.4, off", off, with (off, [] (auto& r) { r.cents += 0.4f; }), false },
        { "cents -0.6, off", off, with (off, [] (auto& r) { r.cents -= 0.6f; }), true },
        { "confidence +0.005, off", off, with (off, [] (auto& r) { r.confidence += 0.005f; }), false },
        { "confidence +0.02, off", off, with (off, [] (auto& r) { r.confidence += 0.02f; }), true },
        { "note changed", off, with (off, [] (auto& r) { r.note = 41; }), true },
        { "note validity changed", off, with (off, [] (auto& r) { r.noteValid = false; }), true },
        { "switched on", off, on, true },
        { "switched off", on, off, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tuner::needsRepaint (c.stored, c.fetched), c.repaint) << c.what;
}

TEST (TunerDisplayRules, LedsLightFromTheCentreTowardsTheDeviation)
{
    using tuner::Led;
    // For each deviation: the lowest and highest lit index (the centre is always lit).
    struct Case
    {
        float cents;
        int firstLit, lastLit;
    };
    const Case cases[] = {
        { 3.4f, 7, 7 }, // p = 7.95: segment 8 stays dark
        { -3.4f, 7, 7 },
        { 0.0f, 7, 7 },
        { -30.0f, 0, 7 },
        { -25.0f, 0, 7 },
        { 25.0f, 7, 14 },
        { 99.0f, 7, 14 },
        { 12.5f, 7, 10 }, // p = 10.5
        { -12.5f, 4, 7 }, // p = 3.5
        { kNaN, 7, 7 },
    };
    for (const auto& c : cases)
        for (int i = 0; i < tuner::kSegmentCount; ++i)
        {
            const auto expected = i == 7                               ? Led::centre
                                  : (i < c.firstLit || i > c.lastLit) ? Led::unlit
                                  : i < 7                             ? Led::red
                                                                      : Led::green;
            EXPECT_EQ (tuner::ledState (i, c.cents), expected) << "cents " << c.cents << ", segment " << i;
        }
}

TEST (TunerDisplayRules, NoteOctaveAndCentsTexts)
{
    const std::pair<int, const char*> octaves[] = { { 60, "4" }, { 45, "2" }, { 40, "2" }, { 5, "-1" },
                                                    { 0, "-1" }, { 11, "-1" }, { 12, "0" }, { 127, "9" } };
    for (const auto& [note, text] : octaves)
        EXPECT_EQ (tuner::octaveText (note), text) << "note " << note;

    const std::pair<int, const char*> names[] = { { 40, "E" }, { 45, "A" }, { 5, "F" }, { 61, "C#" }, { 70, "A#" }, { 71, "B" } };
    for (const auto& [note, text] : names)
        EXPECT_EQ (tuner::noteName (note), text) << "note " << note;

    const std::pair<float, const char*> cents[] = { { 3.4f, "+3c" },  { 12.0f, "+12c" }, { -7.0f, "-7c" },
                                                    { 0.4f, "0c" },   { -0.4f, "0c" },   { 150.0f, "+99c" },
                                                    { -150.0f, "-99c" }, { kNaN, "--" }, { kInf, "--" },
                                                    { -kInf, "--" } };
    for (const auto& [value, text] : cents)
        EXPECT_EQ (tuner::centsText (value), text) << "cents " << value;
}

TEST (TunerDisplayRules, InfoRowTexts)
{
    EXPECT_EQ (tuner::statusText (aReadout (true, true, 45, 3.4f, 0.93f, -20.0f)), "IN TUNE");
    EXPECT_EQ (tuner::statusText (aReadout (true, true, 45, -4.0f, 0.93f, -20.0f)), "IN TUNE");
    EXPECT_EQ (tuner::statusText (aReadout (true, true, 45, 4.2f, 0.93f, -20.0f)), "SHARP");
    EXPECT_EQ (tuner::statusText (aReadout (true, true, 45, -30.0f, 0.93f, -20.0f)), "FLAT");
    EXPECT_EQ (tuner::statusText (aReadout (true, false, -1, 0.0f, 0.0f, -120.0f)), "LISTENING");

    EXPECT_EQ (tuner::confidenceText (0.93f), "CONF 5/5");
    EXPECT_EQ (tuner::confidenceText (0.5f), "CONF 3/5");
    EXPECT_EQ (tuner::confidenceText (0.0f), "CONF 0/5");
    EXPECT_EQ (tuner::confidenceText (1.7f), "CONF 5/5");

    EXPECT_EQ (tuner::levelText (-24.4f), "IN -24 dB");
    EXPECT_EQ (tuner::levelText (-120.0f), "IN -120 dB");
    EXPECT_EQ (tuner::levelText (3.6f), "IN 4 dB");
}

//==============================================================================
// The panel's frame at 500 x 300: title 34 high, content inset 10. The info row (18 high) sits
// 14 pixels above the bottom, at y = 268; the reading and the LED band (34) are centred in the
// 234 pixels between: with a valid note the note row (44), a 2-pixel gap, the band and the
// scale (14), 94 in all, from y = 34 + 70; with none "Play a note" (28) and the band, 62 in all,
// from y = 34 + 86. The band's panel is inset 6 / 4; segments start 8 / 7 into it,
// (452 - 42) / 15 = 27 wide, 12 high, 30 apart.
struct Frame
{
    bool noteRow;
    int readingY() const { return noteRow ? 104 : 120; }
    int bandY() const { return noteRow ? 104 + 44 + 2 : 120 + 28; }
    Rect panel() const { return { 16, bandY() + 4, 468, 26 }; }
    Rect segment (int i) const { return { 16 + 8 + 30 * i, bandY() + 4 + 7, 27, 12 }; }
    int infoY() const { return 268; }
};

TEST (TunerDisplayLayout, TheReadingIsCentredAndTheInfoRowKeepsToTheBottom)
{
    for (const bool noteValid : { true, false })
    {
        SCOPED_TRACE (noteValid ? "note" : "no note");
        const Frame frame { noteValid };
        const auto layout = tuner::layoutFor ({ 0, 0, 500, 300 }, true, noteValid);
        EXPECT_EQ (layout.title, Rect (0, 0, 500, 34));
        EXPECT_EQ (layout.reading, Rect (10, frame.readingY(), 480, noteValid ? 44 : 28));
        EXPECT_EQ (layout.strip, Rect (10, frame.bandY(), 480, 34));
        EXPECT_EQ (layout.info, Rect (10, frame.infoY(), 480, 18));
        // As much room above the reading as below what it shows, and no empty lower half.
        const int blockBottom = noteValid ? layout.scale.getBottom() : layout.strip.getBottom();
        EXPECT_NEAR (layout.reading.getY() - layout.title.getBottom(), layout.info.getY() - blockBottom, 1);
        EXPECT_EQ (300 - layout.info.getBottom(), 14);
    }
    EXPECT_EQ (tuner::layoutFor ({ 0, 0, 500, 300 }, true, true).scale, Rect (10, 184, 480, 14));
    EXPECT_TRUE (tuner::layoutFor ({ 0, 0, 500, 300 }, true, false).scale.isEmpty());

    // Off: the title and "Tuner bypassed" only.
    const auto off = tuner::layoutFor ({ 0, 0, 500, 300 }, false, true);
    EXPECT_EQ (off.reading, Rect (10, 34, 480, 28));
    EXPECT_TRUE (off.strip.isEmpty() && off.scale.isEmpty() && off.info.isEmpty());

    // A panel too low for the spread stacks its parts from the top, none overlapping.
    const auto low = tuner::layoutFor ({ 0, 0, 500, 120 }, true, true);
    EXPECT_EQ (low.reading.getY(), 34);
    EXPECT_EQ (low.strip.getY(), low.reading.getBottom() + 2);
    EXPECT_EQ (low.scale.getY(), low.strip.getBottom());
    EXPECT_EQ (low.info.getY(), low.scale.getBottom());
}

class TunerDisplayPaintTest : public ::testing::Test
{
protected:
    RigforgeAudioProcessor processor { ProcessorOptions::isolated() };
    TunerDisplay display { processor };

    juce::Image draw (const TunerReadout& readout)
    {
        display.setBounds (0, 0, 500, 300);
        display.showReadout (readout);
        return test::renderComponent (display);
    }

    static juce::Colour at (const juce::Image& image, Rect area) { return image.getPixelAt (area.getCentreX(), area.getCentreY()); }
};

TEST_F (TunerDisplayPaintTest, LedStripAndBackgroundForSharpAndFlatNotes)
{
    const juce::Colour centre (0xffdce6fa), green (0xff1db749), red (0xff9b2d2d), unlit (0xff1c2842);
    const Frame frame { true };

    auto image = draw (aReadout (true, true, 45, 3.4f, 0.93f, -20.0f));
    EXPECT_TRUE (test::isNear (image.getPixelAt (250, 250), juce::Colour (0xff0c1526)));
    EXPECT_TRUE (test::isNear (image.getPixelAt (frame.panel().getX() + 3, frame.panel().getCentreY()), juce::Colour (0xff101a2e)));
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE (test::isNear (at (image, frame.segment (i)), i == 7 ? centre : unlit)) << "segment " << i;

    image = draw (aReadout (true, true, 45, -30.0f, 0.93f, -20.0f));
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE (test::isNear (at (image, frame.segment (i)), i < 7 ? red : i == 7 ? centre : unlit)) << "segment " << i;

    image = draw (aReadout (true, true, 45, 40.0f, 0.93f, -20.0f));
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE (test::isNear (at (image, frame.segment (i)), i > 7 ? green : i == 7 ? centre : unlit)) << "segment " << i;
}

TEST_F (TunerDisplayPaintTest, NoteRowCentsBoxAndStatusColours)
{
    const auto background = juce::Colour (0xff0c1526);
    const auto image = draw (aReadout (true, true, 45, 3.4f, 0.93f, -20.0f));

    // The note name, white, in its box 16 pixels in from the content's left edge.
    const int rowY = Frame { true }.readingY();
    EXPECT_TRUE (test::isNear (test::mostDifferentPixel (image, { 26, rowY, 90, 44 }, background), juce::Colours::white, 8));
    // The cents box at the right of the note row: its fill, and the text in the accent colour.
    const Rect centsBox { 490 - 92, rowY, 92, 44 };
    EXPECT_TRUE (test::isNear (image.getPixelAt (centsBox.getX() + 4, centsBox.getY() + 6), juce::Colour (0xff101f38)));
    EXPECT_TRUE (test::isNear (test::mostDifferentPixel (image, centsBox.reduced (8), juce::Colour (0xff101f38)),
                               juce::Colour (0xff69dcff), 8));
    // "IN TUNE" in green in the info row's first 90 pixels.
    const int infoY = Frame { true }.infoY();
    EXPECT_TRUE (test::isNear (test::mostDifferentPixel (image, { 10, infoY, 90, 18 }, background), juce::Colour (0xff8cff9a), 8));

    const auto flat = draw (aReadout (true, true, 45, -30.0f, 0.93f, -20.0f));
    EXPECT_TRUE (test::isNear (test::mostDifferentPixel (flat, { 10, infoY, 90, 18 }, background), juce::Colour (0xff69dcff), 8));
}

TEST_F (TunerDisplayPaintTest, ListeningAndBypassedStates)
{
    const auto background = juce::Colour (0xff0c1526);
    const Frame frame { false };

    auto image = draw (aReadout (true, false, -1, 0.0f, 0.0f, -120.0f));
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE (test::isNear (at (image, frame.segment (i)), juce::Colour (i == 7 ? 0xffdce6fa : 0xff1c2842))) << i;
    EXPECT_TRUE (test::isNear (test::mostDifferentPixel (image, { 10, frame.readingY(), 480, 28 }, background),
                               juce::Colour (0xff8ca0c0), 8));
    EXPECT_TRUE (test::isNear (test::mostDifferentPixel (image, { 10, frame.infoY(), 90, 18 }, background),
                               juce::Colour (0xff69dcff), 8));
    // No FLAT / 0 / SHARP scale while there is no deviation to read: only the background
    // between the title and the message, and between the strip and the info row.
    EXPECT_TRUE (test::isNear (test::mostDifferentPixel (image, { 10, 34, 480, frame.readingY() - 34 }, background), background));
    EXPECT_TRUE (test::isNear (test::mostDifferentPixel (image, { 10, frame.bandY() + 34, 480, frame.infoY() - frame.bandY() - 34 },
                                                         background),
                               background));

    // Off: only the title and "Tuner bypassed"; where the strip would be stays background.
    image = draw (aReadout (false, true, 45, 3.4f, 0.93f, -20.0f));
    EXPECT_TRUE (test::isNear (test::mostDifferentPixel (image, { 10, 34, 480, 28 }, background), juce::Colour (0xff8ca0c0), 8));
    EXPECT_TRUE (test::isNear (test::mostDifferentPixel (image, { 10, 62, 480, 200 }, background), background));
}

TEST_F (TunerDisplayPaintTest, PollsEvery33MsAndKeepsWhatTheProcessorPublished)
{
    EXPECT_EQ (display.getPollIntervalMs(), 33);
    display.showReadout (aReadout (true, true, 45, 3.4f, 0.93f, -20.0f));
    display.poll();
    const auto& shown = display.getShownReadout();
    const TunerReadout defaults;
    EXPECT_EQ (shown.tunerOn, defaults.tunerOn);
    EXPECT_EQ (shown.noteValid, defaults.noteValid);
    EXPECT_EQ (shown.note, defaults.note);
    EXPECT_EQ (shown.levelDb, defaults.levelDb);

    processor.setParameterValue (ParamIDs::tunerOn, 1.0f);
    display.poll();
    EXPECT_TRUE (display.getShownReadout().tunerOn);
}

//==============================================================================
TEST (TunerDisplayInWindow, ALowEStringReadsE2InTheOverlay)
{
    constexpr double rate = 48000.0;
    test::ProcessorHarness harness (rate, 256);
    harness.set (ParamIDs::tunerOn, 1.0f);
    harness.run (test::pluckedString (82.41, rate, (int) (1.5 * rate), 7));

    RigforgeAudioProcessorEditor editor (harness.processor());
    editor.setQuickStartVisible (false, false);
    editor.refresh();
    auto& display = editor.getTunerDisplay();
    ASSERT_TRUE (display.isVisible());
    display.poll();

    const auto& shown = display.getShownReadout();
    ASSERT_TRUE (shown.noteValid);
    EXPECT_EQ (tuner::noteName (shown.note), "E");
    EXPECT_EQ (tuner::octaveText (shown.note), "2");
    EXPECT_LT (std::abs (shown.cents), 4.0f);

    // Drawn in the window: the overlay's centre segment lit and the note name in white.
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    const auto origin = display.getPosition();
    const auto centreSegment = Frame { true }.segment (7) + origin;
    EXPECT_TRUE (test::isNear (image.getPixelAt (centreSegment.getCentreX(), centreSegment.getCentreY()), juce::Colour (0xffdce6fa)));
    EXPECT_TRUE (test::isNear (test::mostDifferentPixel (image, Rect (26, Frame { true }.readingY(), 90, 44) + origin, juce::Colour (0xff0c1526)),
                               juce::Colours::white, 8));
}
} // namespace
} // namespace rigforge
