/*
 * Draws a rotary slider as layers: a dark arc over the full travel, an optional outer ring, the
 * value arc up to the current angle, a shaded body disc, and a pointer with a coloured tip. paint
 * works out the drawing area, radius and value angle once, then calls the helpers back to front so
 * the pointer lands on top. The ring's colour and level are plain fields set from outside. Their
 * setters do not repaint, so a change shows at the next paint.
 */
#include "ui/PedalKnob.h"

namespace rigforge
{
namespace
{
constexpr float kKnobInset = 4.0f;
constexpr float kArcStroke = 5.0f;
constexpr float kRingGap = 4.5f;
constexpr float kRingStroke = 1.8f;
constexpr juce::uint8 kRingAlpha = 0xe0;
constexpr float kVisibleThreshold = 0.001f;
const juce::Colour kArcBackground { 0xff141926 };

constexpr float kBodyScale = 0.55f;
const juce::Colour kBodyTop { 0xff38425a };
const juce::Colour kBodyBottom { 0xff1a1f2e };
const juce::Colour kBodyRing { 0xff465270 };
constexpr float kHighlightStart = juce::MathConstants<float>::pi * 0.9f;
constexpr float kHighlightEnd = juce::MathConstants<float>::pi * 1.55f;
constexpr float kHighlightInset = 2.0f;
constexpr juce::uint8 kHighlightAlpha = 0x1c;

constexpr float kPointerScale = 0.58f;
constexpr float kPointerStroke = 1.8f;
constexpr juce::uint8 kPointerAlpha = 0xe0;
constexpr float kTipSize = 5.0f;
constexpr juce::uint8 kTipAlpha = 0xeb;

// The travel is 1.5π, or 270 degrees.
constexpr float kTravel = PedalKnob::kEndAngle - PedalKnob::kStartAngle;

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float stroke)
{
    juce::Path arc;
    // Angles are measured clockwise from 12 o'clock, and each arc starts a new subpath.
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

PedalKnob::PedalKnob (juce::Colour valueColourToUse, juce::Colour tipColourToUse)
    : IgnoresPopupClicks<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox),
      valueColour (valueColourToUse),
      tipColour (tipColourToUse)
{
    // With stopAtEnd true, dragging past either end stops there instead of wrapping round to the
    // other end.
    setRotaryParameters (kStartAngle, kEndAngle, true);
}

void PedalKnob::setRingColour (juce::Colour colour)
{
    ringColour = colour;
}

void PedalKnob::setRingLevel (float level)
{
    // Clamping keeps the ring's sweep within the knob's travel.
    ringLevel = juce::jlimit (0.0f, 1.0f, level);
}

float PedalKnob::angleForProportion (float proportion) noexcept
{
    // Out-of-range proportions are clamped. Proportion 0.5 gives 1.25π + 0.75π = 2π, pointing
    // straight up.
    return kStartAngle + juce::jlimit (0.0f, 1.0f, proportion) * kTravel;
}

juce::Rectangle<float> PedalKnob::knobArea (juce::Rectangle<int> localBounds) noexcept
{
    return localBounds.toFloat().reduced (kKnobInset);
}

juce::Rectangle<float> PedalKnob::knobAreaWithRing (juce::Rectangle<int> localBounds) noexcept
{
    // The ring reaches 4.5 + 0.9 = 5.4 pixels, more than the 4-pixel inset. On a 70×70 knob the
    // area is 59.2 pixels wide instead of 62, so the radius is 29.6 instead of 31.
    const float ringReach = kRingGap + kRingStroke * 0.5f;
    return localBounds.toFloat().reduced (juce::jmax (kKnobInset, ringReach));
}

void PedalKnob::paint (juce::Graphics& g)
{
    // A knob that can show a ring keeps its size whether the ring is lit or not.
    const auto area = ringColour.isTransparent() ? knobArea (getLocalBounds()) : knobAreaWithRing (getLocalBounds());
    // The radius is half the smaller side. A component too small to give a positive radius draws
    // nothing.
    const float radius = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f;
    if (radius <= 0.0f)
        return;
    const auto centre = area.getCentre();
    // The proportion comes from the slider's own value-to-length mapping, so the arc follows any
    // skew the slider has.
    const auto proportion = (float) valueToProportionOfLength (getValue());
    const float angle = angleForProportion (proportion);

    g.setColour (kArcBackground);
    strokeArc (g, centre, radius, kStartAngle, kEndAngle, kArcStroke);

    drawRing (g, centre, radius);

    // Keeps a value at or just above the minimum from drawing a value arc of near-zero length.
    if (proportion > kVisibleThreshold)
    {
        g.setColour (valueColour);
        strokeArc (g, centre, radius, kStartAngle, angle, kArcStroke);
    }

    drawBody (g, centre, radius);
    drawPointer (g, centre, radius, angle);
}

void PedalKnob::drawRing (juce::Graphics& g, juce::Point<float> centre, float radius) const
{
    if (ringColour.isTransparent() || ringLevel <= kVisibleThreshold)
        return;
    g.setColour (ringColour.withAlpha (kRingAlpha));
    // The ring sits 4.5 pixels outside the value arc and sweeps level × 270 degrees from the start
    // angle.
    strokeArc (g, centre, radius + kRingGap, kStartAngle, kStartAngle + kTravel * ringLevel, kRingStroke);
}

void PedalKnob::drawBody (juce::Graphics& g, juce::Point<float> centre, float radius) const
{
    // The body is 55% of the radius, shaded by a vertical gradient from top to bottom.
    const float bodyRadius = radius * kBodyScale;
    const auto body = juce::Rectangle<float> (bodyRadius * 2.0f, bodyRadius * 2.0f).withCentre (centre);
    g.setGradientFill (juce::ColourGradient (kBodyTop, centre.x, body.getY(), kBodyBottom, centre.x, body.getBottom(), false));
    g.fillEllipse (body);
    g.setColour (kBodyRing);
    g.drawEllipse (body, 1.0f);

    g.setColour (juce::Colours::white.withAlpha (kHighlightAlpha));
    // jmax keeps the highlight's radius from going negative on very small knobs.
    strokeArc (g, centre, juce::jmax (0.0f, bodyRadius - kHighlightInset), kHighlightStart, kHighlightEnd, 2.0f);
}

void PedalKnob::drawPointer (juce::Graphics& g, juce::Point<float> centre, float radius, float angle) const
{
    // The pointer is 58% of the radius long, just past the body's 55%, so the tip dot straddles
    // the body's edge.
    const auto tip = centre.getPointOnCircumference (radius * kPointerScale, angle);
    g.setColour (juce::Colours::white.withAlpha (kPointerAlpha));
    g.drawLine ({ centre, tip }, kPointerStroke);

    // A transparent tip colour falls back to the value colour.
    const auto tipFill = tipColour.isTransparent() ? valueColour : tipColour;
    g.setColour (tipFill.withAlpha (kTipAlpha));
    g.fillEllipse (juce::Rectangle<float> (kTipSize, kTipSize).withCentre (tip));
}
} // namespace rigforge
