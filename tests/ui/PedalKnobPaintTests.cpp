// The knob's drawing, read back from rendered pixels: value arc, ring meter and pointer tip.

#include <vector>

#include <gtest/gtest.h>

#include "support/UiTestSupport.h"
#include "ui/PedalKnob.h"

namespace rigforge
{
namespace
{
// A 120 x 100 knob: drawing area (4, 4, 112, 92), radius R = 46 around (60, 50). The value arc
// (radius 46, 5 wide) passes through (14, 50) at 1/6 of the travel (the 9 o'clock point), (60, 4)
// at 1/2 (the top) and (106, 50) at 5/6 (3 o'clock). A knob with a ring colour leaves room for the
// ring (4.5 out, 1.8 wide: 5.4 pixels): area (5.4, 5.4, 109.2, 89.2), R = 44.6, and the ring
// (radius 49.1) crosses mid-height at x = 10.9 and x = 109.1 and touches the top edge.
const juce::Colour kValue { 0xffff0000 };
const juce::Colour kArcBackground { 0xff141926 };
const juce::Colour kRing { 0xff00ff00 };
const juce::Point<int> kArcLeft { 14, 50 }, kArcTop { 60, 4 }, kArcRight { 105, 50 };
const juce::Point<int> kRingLeft { 10, 50 }, kRingRight { 109, 50 };

juce::Image renderKnob (double proportion, juce::Colour ringColour, float ringLevel, juce::Colour tip = juce::Colour (0xffffffff))
{
    PedalKnob knob (kValue, tip);
    knob.setRange (0.0, 1.0);
    knob.setValue (proportion, juce::dontSendNotification);
    knob.setRingColour (ringColour);
    knob.setRingLevel (ringLevel);
    knob.setBounds (0, 0, 120, 100);
    return test::renderComponent (knob);
}

TEST (PedalKnobPaint, ValueArcReachesTheValueAngleOnly)
{
    struct Case
    {
        double proportion;
        bool left, top, right;
    };
    const Case cases[] = {
        { 0.0, false, false, false }, { 0.3, true, false, false }, { 0.6, true, true, false }, { 1.0, true, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.proportion);
        const auto image = renderKnob (c.proportion, juce::Colours::transparentBlack, 0.0f);
        const auto expect = [&] (juce::Point<int> p, bool lit)
        { EXPECT_TRUE (test::isNear (image.getPixelAt (p.x, p.y), lit ? kValue : kArcBackground)) << p.toString(); };
        expect (kArcLeft, c.left);
        expect (kArcTop, c.top);
        expect (kArcRight, c.right);
    }
}

TEST (PedalKnobPaint, RingShowsOnlyInAVisibleColourAboveTheThreshold)
{
    struct Case
    {
        juce::Colour colour;
        float level;
        bool left, right;
    };
    const Case cases[] = {
        { juce::Colours::transparentBlack, 1.0f, false, false },
        { kRing.withAlpha ((juce::uint8) 0), 1.0f, false, false },
        { kRing, 0.0f, false, false },
        { kRing, 0.001f, false, false },
        { kRing, 0.5f, true, false },
        { kRing, 1.0f, true, true },
        // Any visible colour draws at the ring's own alpha.
        { kRing.withAlpha ((juce::uint8) 1), 1.0f, true, true },
    };
    const auto ringPixel = kRing.withAlpha ((juce::uint8) 0xe0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.colour.toString() + " " + juce::String (c.level));
        const auto image = renderKnob (0.0, c.colour, c.level);
        const auto expect = [&] (juce::Point<int> p, bool lit)
        {
            const auto pixel = image.getPixelAt (p.x, p.y);
            if (lit)
                EXPECT_TRUE (test::isNear (pixel, ringPixel, 8)) << p.toString() << " " << pixel.toString();
            else
                EXPECT_EQ (pixel.getAlpha(), 0) << pixel.toString();
        };
        expect (kRingLeft, c.left);
        expect (kRingRight, c.right);
    }
}

TEST (PedalKnobPaint, NothingOfTheArcsShowsAtTheStartBelowTheThresholds)
{
    // Both arcs start at 5/4 pi: the value arc at (28.5, 81.5), the ring at (25.3, 84.7). A tiny
    // arc would still show there as its rounded end.
    const auto atMinimum = renderKnob (0.0, kRing, 0.001f);
    EXPECT_TRUE (test::isNear (atMinimum.getPixelAt (27, 82), kArcBackground));
    EXPECT_EQ (atMinimum.getPixelAt (25, 84).getAlpha(), 0);

    const auto justAbove = renderKnob (0.01, kRing, 0.01f);
    EXPECT_GT (justAbove.getPixelAt (27, 82).getRed(), 200);
    EXPECT_GT (justAbove.getPixelAt (25, 84).getAlpha(), 0x40);
}

TEST (PedalKnobPaint, AFullRingStaysInsideTheKnobAndShowsAtNineTwelveAndThree)
{
    // The IN and OUT knobs are 54 x 54; the others are sizes a panel could give.
    for (const auto& [w, h] : std::vector<std::pair<int, int>> { { 54, 54 }, { 120, 100 }, { 100, 120 }, { 60, 40 } })
    {
        SCOPED_TRACE (juce::String (w) + "x" + juce::String (h));
        PedalKnob knob (kValue, juce::Colours::white);
        knob.setRange (0.0, 1.0);
        knob.setValue (1.0, juce::dontSendNotification);
        knob.setRingColour (kRing);
        knob.setRingLevel (1.0f);
        knob.setBounds (0, 0, w, h);
        EXPECT_EQ (test::pixelsPaintedOutside (knob), 0);

        // The ring reaches the component's edge along its shorter side, whole there.
        const auto image = test::renderComponent (knob);
        const auto isRing = [&] (int x, int y) { return test::isNear (image.getPixelAt (x, y), kRing.withAlpha ((juce::uint8) 0xe0), 40); };
        const int r = juce::jmin (w, h) / 2;
        EXPECT_TRUE (isRing (w / 2 - r, h / 2) || isRing (w / 2 - r + 1, h / 2)) << "9 o'clock";
        EXPECT_TRUE (isRing (w / 2, h / 2 - r) || isRing (w / 2, h / 2 - r + 1)) << "12 o'clock";
        EXPECT_TRUE (isRing (w / 2 + r - 1, h / 2) || isRing (w / 2 + r - 2, h / 2)) << "3 o'clock";
    }
}

TEST (PedalKnobPaint, PointerTipUsesTheTipColourOrTheValueColourWhenTransparent)
{
    // At the minimum the pointer points to 5/4 pi: its tip (0.58 R out) is at (41.1, 68.9).
    const auto tipPixel = [] (juce::Colour tip) { return renderKnob (0.0, juce::Colours::transparentBlack, 0.0f, tip).getPixelAt (41, 68); };

    const auto blue = tipPixel (juce::Colour (0xff0000ff));
    EXPECT_GT (blue.getBlue(), 200);
    EXPECT_LT (blue.getRed(), 60);

    const auto fallback = tipPixel (juce::Colours::transparentBlack);
    EXPECT_GT (fallback.getRed(), 200);
    EXPECT_LT (fallback.getBlue(), 60);
}

TEST (PedalKnob, IsARotaryKnobWithoutTextBoxOver270Degrees)
{
    PedalKnob knob (kValue, juce::Colours::transparentBlack);
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    const auto rotary = knob.getRotaryParameters();
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, juce::MathConstants<float>::pi * 1.25f);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, juce::MathConstants<float>::pi * 2.75f);
    EXPECT_TRUE (knob.getRingColour().isTransparent());
    EXPECT_EQ (knob.getRingLevel(), 0.0f);
}
} // namespace
} // namespace rigforge
