/*
 * Builds and drives one header knob: a PedalKnob bound to a parameter through a slider attachment,
 * with a name label and a value label. headerKnobStyle supplies the label text, parameter id,
 * colours and snap window for AMP, CAB, IN and OUT. addTo and setBounds place the three components
 * in a parent. The other methods update them in place: snapping near zero, the value text, the
 * meter ring and the enabled look.
 */
#include "ui/HeaderKnob.h"

#include <array>
#include <cmath>

#include "content/parameters/ParameterIds.h"
#include "ui/DbValueText.h"
#include "ui/MidiLearnMenu.h"

namespace rigforge
{
namespace
{
constexpr float kDisabledAlpha = 0.4f;

// The labels don't intercept mouse clicks, so clicks pass through to whatever lies beneath them.
void styleLabel (juce::Label& label, const juce::String& text, float height, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (height, juce::Font::bold));
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
}
} // namespace

const HeaderKnobStyle& headerKnobStyle (MainWindowLayout::HeaderKnobIndex index)
{
    // Indexed by the enum value cast to size_t, so HeaderKnobIndex must run 0 to 3 in the order
    // AMP, CAB, IN, OUT. AMP and CAB snap within 0.5 dB of zero, IN and OUT within 0.25 dB.
    static const std::array<HeaderKnobStyle, 4> styles { {
        { "AMP", ParamIDs::modelTrim, juce::Colour (0xff665b78), juce::Colour (0xffc7bfd5), juce::Colour (0xffd0c9de), 0.5f },
        { "CAB", ParamIDs::cabTrim, juce::Colour (0xff788667), juce::Colour (0xffc8d2ba), juce::Colour (0xffced8bd), 0.5f },
        { "IN", ParamIDs::input, juce::Colour (0xffb56b54), juce::Colour (0xfff2b8a0), juce::Colour (0xffd4e0f6), 0.25f },
        { "OUT", ParamIDs::output, juce::Colour (0xffb56b54), juce::Colour (0xfff2b8a0), juce::Colour (0xffd4e0f6), 0.25f },
    } };
    return styles[(size_t) index];
}

HeaderKnob::HeaderKnob (juce::AudioProcessorValueTreeState& parameters, const HeaderKnobStyle& style)
    : knob (style.valueColour, style.tipColour), snapWindowDb (style.snapWindowDb)
{
    styleLabel (nameLabel, style.name, 12.0f, juce::Colour (kNameColour));
    styleLabel (valueLabel, "0.0 dB", 11.0f, style.valueLabelColour);

    // The attachment is made before onValueChange is set, so the value it applies here is not
    // snapped.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, style.parameterId, knob);
    knob.setDoubleClickReturnValue (true, 0.0); // also an Alt-click
    tagMidiTarget (knob, style.parameterId);
    knob.onValueChange = [this] { snapToZeroIfClose(); };
    // The meter knobs have their ring colour from the start: the knob leaves room for the ring,
    // and would otherwise shrink on the first meter reading.
    const juce::String id (style.parameterId);
    if (id == ParamIDs::input || id == ParamIDs::output)
        knob.setRingColour (juce::Colour (kMeterRingColour));
}

void HeaderKnob::addTo (juce::Component& parent)
{
    parent.addAndMakeVisible (nameLabel);
    parent.addAndMakeVisible (knob);
    parent.addAndMakeVisible (valueLabel);
}

void HeaderKnob::setBounds (const HeaderKnobSlots& slots)
{
    nameLabel.setBounds (slots.name);
    knob.setBounds (slots.knob);
    valueLabel.setBounds (slots.value);
}

void HeaderKnob::snapToZeroIfClose()
{
    // Setting the knob to 0 below calls onValueChange again synchronously, and the snapping flag
    // stops that inner call. With a 0.5 dB window, 0.3 and 0.5000003 both go to 0, while 0.6
    // stays.
    if (snapping)
        return;
    // The values arrive through float parameters: the window's edge (0.5 dB) may read 0.5000003.
    constexpr double edgeTolerance = 1.0e-4;
    const auto value = knob.getValue();
    if (value != 0.0 && std::abs (value) <= (double) snapWindowDb + edgeTolerance)
    {
        snapping = true;
        knob.setValue (0.0, juce::sendNotificationSync);
        snapping = false;
    }
}

void HeaderKnob::skewAroundZero()
{
    // The attachment's range converts through the parameter and ignores a skew, so the knob gets a
    // plain range over the same values first.
    const auto interval = knob.getInterval();
    // Keeps the attachment's minimum, maximum and interval, and changes only the mapping, so that
    // 0 sits at the middle of travel.
    juce::NormalisableRange<double> range { knob.getMinimum(), knob.getMaximum(), interval };
    range.setSkewForCentre (0.0);
    knob.setNormalisableRange (range);
}

void HeaderKnob::updateValueLabel()
{
    valueLabel.setText (formatDbValue ((float) knob.getValue()), juce::dontSendNotification);
}

void HeaderKnob::showMeterLevel (float level)
{
    // The ring colour is set on every call, so a knob that showed no meter before gets one.
    knob.setRingColour (juce::Colour (kMeterRingColour));
    if (std::abs (knob.getRingLevel() - level) >= 0.001f)
    {
        knob.setRingLevel (level);
        knob.repaint();
    }
}

void HeaderKnob::setActive (bool active)
{
    // The knob and both labels are enabled or disabled, and faded, together.
    for (auto* component : { static_cast<juce::Component*> (&knob), static_cast<juce::Component*> (&nameLabel),
                             static_cast<juce::Component*> (&valueLabel) })
    {
        component->setEnabled (active);
        component->setAlpha (active ? 1.0f : kDisabledAlpha);
    }
}
} // namespace rigforge
