/*
 * Draws the tuner panel from a TunerReadout that a 33 ms timer fetches from the audio processor.
 * The helpers in `tuner` decide everything that can be tested without drawing: whether a new
 * readout needs a repaint, how cents map onto the 15-segment strip, the texts, and the layout
 * rectangles. poll keeps each fetched readout in `shown`, and paint reads only `shown`. paint asks
 * layoutFor where the parts go and then draws the title, the reading, the strip, the scale and the
 * info row in that order. showReadout sets a readout directly, and the next poll overwrites it.
 */
#include "ui/TunerDisplay.h"

#include <cmath>

#include "engine/RigforgeAudioProcessor.h"

namespace rigforge
{
namespace
{
// About 30 polls a second.
constexpr int kPollIntervalMs = 33;
// A deviation within ±4 cents counts as IN TUNE; 25 cents is the end of the strip, where the
// outermost segment lights.
constexpr float kInTuneCents = 4.0f;
constexpr float kFullScaleCents = 25.0f;

constexpr juce::uint32 kBackground = 0xff0c1526;
constexpr juce::uint32 kOutline = 0xff364a6d;
constexpr juce::uint32 kTitleColour = 0xffd7e1f5;
constexpr juce::uint32 kMessageColour = 0xff8ca0c0;
constexpr juce::uint32 kSecondaryText = 0xff8fa4c6;
constexpr juce::uint32 kCentsBoxFill = 0xff101f38;
constexpr juce::uint32 kCentsBoxOutline = 0xff526891;
constexpr juce::uint32 kAccent = 0xff69dcff;
constexpr juce::uint32 kInTuneColour = 0xff8cff9a;
constexpr juce::uint32 kStripFill = 0xff101a2e;
constexpr juce::uint32 kStripOutline = 0xff2f4366;

struct SegmentColours
{
    juce::uint32 fill, outline;
};

// Unlit is also the fallback colour for any value the switch does not return for.
SegmentColours segmentColours (tuner::Led led)
{
    switch (led)
    {
        case tuner::Led::centre: return { 0xffdce6fa, 0xffdce6fa };
        case tuner::Led::green: return { 0xff1db749, 0xff60e67d };
        case tuner::Led::red: return { 0xff9b2d2d, 0xffcd4b4b };
        case tuner::Led::unlit: break;
    }
    return { 0xff1c2842, 0xff2d3a56 };
}

// Never takes more than the area has, so a short panel gives zero-height parts rather than
// negative ones.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height)
{
    return area.removeFromTop (juce::jmin (area.getHeight(), height));
}

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, float height, bool bold,
               juce::uint32 colour, juce::Justification justification)
{
    g.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
    g.setColour (juce::Colour (colour));
    g.drawText (text, area, justification, false);
}
} // namespace

namespace tuner
{
// While the tuner is on, the last clause makes this always true, so the thresholds only filter
// repaints while it is off: with the tuner off, a level change from -30 to -30.6 dB is skipped,
// while -30 to -31.2 dB is drawn.
bool needsRepaint (const TunerReadout& stored, const TunerReadout& fetched)
{
    if (fetched.tunerOn != stored.tunerOn || fetched.noteValid != stored.noteValid || fetched.note != stored.note
        || std::abs (fetched.cents - stored.cents) > 0.5f || std::abs (fetched.confidence - stored.confidence) > 0.01f)
        return true;
    return std::abs (fetched.levelDb - stored.levelDb) > 1.0f || fetched.tunerOn;
}

// Maps -25..+25 cents linearly onto 0..14, clamped at both ends: +10 cents gives 10/25*7+7 = 9.8,
// and -40 cents clamps to 0. A non-finite value sits at the centre.
float ledPosition (float cents)
{
    if (! std::isfinite (cents))
        return (float) kCentreSegment;
    return juce::jlimit (-1.0f, 1.0f, cents / kFullScaleCents) * (float) kCentreSegment + (float) kCentreSegment;
}

// Segments light outward from the centre up to the position: at 9.8 (+10 cents) segments 8 and 9
// are green; at 4.2 (-10 cents) segments 5 and 6 are red. The centre is always lit, and at
// position 7 nothing else is.
Led ledState (int index, float cents)
{
    const float p = ledPosition (cents);
    if (index == kCentreSegment)
        return Led::centre;
    if (index > kCentreSegment)
        return (float) index <= p ? Led::green : Led::unlit;
    return (float) index >= p ? Led::red : Led::unlit;
}

juce::String noteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // The double modulo keeps negative notes in range: -1 gives 11, which is "B".
    return names[((note % 12) + 12) % 12];
}

juce::String octaveText (int note)
{
    // Floor division, so notes below 0 would still land in the octave below -1.
    const int octave = (note >= 0 ? note / 12 : (note - 11) / 12) - 1;
    // Note 60 gives 60/12 - 1 = 4, so it reads as octave 4; note -1 gives -12/12 - 1 = -2.
    return juce::String (octave);
}

juce::String centsText (float cents)
{
    if (! std::isfinite (cents))
        return "--";
    // Clamped to ±99 before rounding: 12.6 gives "+13c", -150 gives "-99c", and -0.4 rounds to
    // "0c" with no sign.
    const int n = (int) std::lround (juce::jlimit (-99.0f, 99.0f, cents));
    if (n == 0)
        return "0c";
    return juce::String (n > 0 ? "+" : "-") + juce::String (std::abs (n)) + "c";
}

juce::String statusText (const TunerReadout& readout)
{
    // No valid note and a non-finite deviation both read as LISTENING; a deviation of exactly ±4
    // cents still counts as IN TUNE.
    if (! readout.noteValid || ! std::isfinite (readout.cents))
        return "LISTENING";
    if (std::abs (readout.cents) <= kInTuneCents)
        return "IN TUNE";
    return readout.cents > 0.0f ? "SHARP" : "FLAT";
}

juce::String confidenceText (float confidence)
{
    // Confidence from 0 to 1 becomes a score out of 5: 0.73 gives round(3.65) = 4, shown as "CONF
    // 4/5". Out-of-range values are clamped, and non-finite ones read 0.
    const int c = std::isfinite (confidence) ? juce::jlimit (0, 5, (int) std::lround (confidence * 5.0f)) : 0;
    return "CONF " + juce::String (c) + "/5";
}

juce::String levelText (float levelDb)
{
    return "IN " + (std::isfinite (levelDb) ? juce::String ((int) std::lround (levelDb)) : juce::String ("--")) + " dB";
}

juce::Rectangle<int> ledPanel (juce::Rectangle<int> band)
{
    // The panel sits 6 px in from each side of its band and 4 px from its top and bottom.
    return band.reduced (6, 4);
}

// With a note the block is 44 + 2 + 34 + 14 = 94 px tall. In a 200 px tall panel, 166 px remain
// under the 34 px title, which is at least 94 + 18 + 14. So 32 px come off the bottom, and their
// top 18 px become the info row. Then (134 - 94) / 2 = 20 px are skipped above the block to centre
// it in what is left.
Layout layoutFor (juce::Rectangle<int> bounds, bool tunerOn, bool noteValid)
{
    constexpr int kTitleHeight = 34, kSideInset = 10, kNoteRowHeight = 44, kNoteGap = 2, kMessageHeight = 28;
    constexpr int kStripHeight = 34, kScaleHeight = 14, kInfoHeight = 18, kBottomMargin = 14;

    Layout layout;
    auto area = bounds;
    layout.title = takeTop (area, kTitleHeight);
    area = area.withTrimmedLeft (kSideInset).withTrimmedRight (kSideInset);
    // While the tuner is off, only the title and the message rectangle are set; the strip, scale
    // and info rectangles stay empty.
    if (! tunerOn)
    {
        layout.reading = takeTop (area, kMessageHeight);
        return layout;
    }

    const int readingHeight = noteValid ? kNoteRowHeight : kMessageHeight;
    const int gap = noteValid ? kNoteGap : 0;
    const int blockHeight = readingHeight + gap + kStripHeight + (noteValid ? kScaleHeight : 0);
    // The info row keeps to the bottom when the panel has room for it below the block.
    if (area.getHeight() >= blockHeight + kInfoHeight + kBottomMargin)
    {
        layout.info = area.removeFromBottom (kInfoHeight + kBottomMargin).withHeight (kInfoHeight);
        takeTop (area, (area.getHeight() - blockHeight) / 2);
    }
    layout.reading = takeTop (area, readingHeight);
    takeTop (area, gap);
    layout.strip = takeTop (area, kStripHeight);
    if (noteValid)
        layout.scale = takeTop (area, kScaleHeight);
    // When there was too little room to pin the info row to the bottom, it follows straight under
    // the block instead, as far as the remaining room allows.
    if (layout.info.isEmpty())
        layout.info = takeTop (area, kInfoHeight);
    return layout;
}

juce::Rectangle<int> ledSegment (juce::Rectangle<int> panel, int index)
{
    // 16 px cover the 8 px margins on each side and 42 px cover the 14 gaps of 3 px; the rest is
    // split into 15 equal widths of at least 4 px. A 300 px panel gives (284 - 42) / 15 = 16 px
    // segments on a 19 px step.
    const int width = juce::jmax (4, (juce::jmax (0, panel.getWidth() - 16) - 42) / kSegmentCount);
    const int height = juce::jmax (4, panel.getHeight() - 14);
    const int step = width + 3;
    return { panel.getX() + 8 + index * step, panel.getY() + 7, width, height };
}
} // namespace tuner

TunerDisplay::TunerDisplay (RigforgeAudioProcessor& processorToPoll) : processor (processorToPoll)
{
    setName ("TunerDisplay");
    // The timer runs from construction, whether or not the component is visible.
    startTimer (kPollIntervalMs);
}

TunerDisplay::~TunerDisplay()
{
    // Stops the callbacks before the processor reference and the stored readout go away.
    stopTimer();
}

void TunerDisplay::poll()
{
    const auto fetched = processor.getTunerReadout();
    // `shown` is replaced on every poll, whether or not it gets drawn, so each comparison is
    // against the previous fetch.
    const bool repaintNeeded = tuner::needsRepaint (shown, fetched);
    shown = fetched;
    if (repaintNeeded)
        repaint();
}

void TunerDisplay::showReadout (const TunerReadout& readout)
{
    // Always repaints, without applying the needsRepaint rule.
    shown = readout;
    repaint();
}

void TunerDisplay::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    g.setColour (juce::Colour (kBackground));
    g.fillRoundedRectangle (bounds.toFloat(), 10.0f);
    g.setColour (juce::Colour (kOutline));
    g.drawRoundedRectangle (bounds.toFloat().reduced (0.5f), 10.0f, 1.3f);

    const auto layout = tuner::layoutFor (bounds, shown.tunerOn, shown.noteValid);
    drawText (g, "TUNER", layout.title, 16.0f, true, kTitleColour, juce::Justification::centred);

    if (! shown.tunerOn)
    {
        drawText (g, "Tuner bypassed", layout.reading, 16.0f, false, kMessageColour, juce::Justification::centred);
        return;
    }

    // With no note the strip gets 0 cents, which lights only the centre segment.
    float cents = 0.0f;
    if (shown.noteValid)
    {
        paintNoteRow (g, layout.reading);
        cents = shown.cents;
    }
    else
    {
        drawText (g, "Play a note", layout.reading, 16.0f, false, kMessageColour, juce::Justification::centred);
    }

    paintLedStrip (g, layout.strip, cents);
    // The scale reads a deviation; with no note there is none to read.
    if (! layout.scale.isEmpty())
        paintScale (g, layout.scale);
    paintInfoRow (g, layout.info);
}

void TunerDisplay::paintNoteRow (juce::Graphics& g, juce::Rectangle<int> row) const
{
    // The note name starts 16 px in and gets at most 90 px, and the cents box takes the right 92
    // px. The octave fills the gap between them, vertically centred and at most 18 px tall. In a
    // 300 px row starting at x = 0, the cents box starts at 208 and the octave band spans 106 to
    // 208.
    const auto noteBox = juce::Rectangle<int> (row.getX() + 16, row.getY(), juce::jmin (row.getWidth(), 90), row.getHeight());
    drawText (g, tuner::noteName (shown.note), noteBox, 42.0f, true, 0xffffffff, juce::Justification::centredLeft);

    const auto centsBox = row.withTrimmedLeft (juce::jmax (0, row.getWidth() - 92));
    const int octaveHeight = juce::jmin (row.getHeight(), 18);
    const auto octaveBand = juce::Rectangle<int> (noteBox.getRight(), row.getCentreY() - octaveHeight / 2,
                                                  juce::jmax (0, centsBox.getX() - noteBox.getRight()), octaveHeight);
    drawText (g, tuner::octaveText (shown.note), octaveBand, 16.0f, false, kSecondaryText, juce::Justification::centredLeft);

    g.setColour (juce::Colour (kCentsBoxFill));
    g.fillRoundedRectangle (centsBox.toFloat(), 5.0f);
    g.setColour (juce::Colour (kCentsBoxOutline));
    g.drawRoundedRectangle (centsBox.toFloat(), 5.0f, 1.0f);
    drawText (g, tuner::centsText (shown.cents), centsBox, 20.0f, true, kAccent, juce::Justification::centred);
}

void TunerDisplay::paintLedStrip (juce::Graphics& g, juce::Rectangle<int> band, float cents)
{
    const auto panel = tuner::ledPanel (band);
    g.setColour (juce::Colour (kStripFill));
    g.fillRoundedRectangle (panel.toFloat(), 4.0f);
    g.setColour (juce::Colour (kStripOutline));
    g.drawRoundedRectangle (panel.toFloat(), 4.0f, 1.0f);

    // Each segment's place and colour depend only on its index, the panel and the cents, through
    // ledSegment and ledState.
    for (int i = 0; i < tuner::kSegmentCount; ++i)
    {
        const auto segment = tuner::ledSegment (panel, i).toFloat();
        const auto colours = segmentColours (tuner::ledState (i, cents));
        g.setColour (juce::Colour (colours.fill));
        g.fillRoundedRectangle (segment, 2.0f);
        g.setColour (juce::Colour (colours.outline));
        g.drawRoundedRectangle (segment, 2.0f, 1.0f);
    }
}

void TunerDisplay::paintScale (juce::Graphics& g, juce::Rectangle<int> band)
{
    // FLAT and SHARP each get an outer third of the band; "0" is centred across the whole band.
    const int third = band.getWidth() / 3;
    drawText (g, "FLAT", band.withWidth (third), 13.0f, false, kSecondaryText, juce::Justification::centredLeft);
    drawText (g, "0", band, 13.0f, false, kSecondaryText, juce::Justification::centred);
    drawText (g, "SHARP", band.withTrimmedLeft (band.getWidth() - third), 13.0f, false, kSecondaryText,
              juce::Justification::centredRight);
}

void TunerDisplay::paintInfoRow (juce::Graphics& g, juce::Rectangle<int> row) const
{
    const auto status = tuner::statusText (shown);
    // The status takes up to 90 px from the left and the confidence up to 70 px after it; the
    // level gets whatever remains, right-aligned. The status colour is chosen by comparing against
    // the exact text statusText returns.
    drawText (g, status, row.removeFromLeft (juce::jmin (row.getWidth(), 90)), 14.0f, true,
              status == "IN TUNE" ? kInTuneColour : kAccent, juce::Justification::centredLeft);
    drawText (g, tuner::confidenceText (shown.confidence), row.removeFromLeft (juce::jmin (row.getWidth(), 70)), 13.0f,
              false, kSecondaryText, juce::Justification::centredLeft);
    drawText (g, tuner::levelText (shown.levelDb), row, 13.0f, false, kSecondaryText, juce::Justification::centredRight);
}
} // namespace rigforge
