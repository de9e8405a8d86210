#pragma once

// One of the window's header knobs (AMP, CAB, IN, OUT): the knob bound to its parameter, its name
// and value labels, and the window around 0 dB inside which a turn snaps back to 0.

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/MainWindowLayout.h"
#include "ui/PedalKnob.h"

namespace rigforge
{
struct HeaderKnobStyle
{
    const char* name;
    const char* parameterId;
    juce::Colour valueColour, tipColour, valueLabelColour;
    float snapWindowDb;
};

class HeaderKnob
{
public:
    static constexpr juce::uint32 kNameColour = 0xff96a2b9;
    static constexpr juce::uint32 kMeterRingColour = 0xff76d692;

    HeaderKnob (juce::AudioProcessorValueTreeState& parameters, const HeaderKnobStyle& style);

    /** Adds the knob and its labels to the window, visible. */
    void addTo (juce::Component& parent);
    void setBounds (const HeaderKnobSlots& slots);

    /** Sets the knob back to 0 when it rests within the snap window (but not at 0). */
    void snapToZeroIfClose();
    void updateValueLabel();
    /** Puts 0 dB at mid-travel (the attachment's range maps linearly). */
    void skewAroundZero();
    /** Shows a level meter in the ring; repaints only when the level moved by 0.001 or more. */
    void showMeterLevel (float level);
    /** Enabled at full opacity, or disabled and faded to 0.4. */
    void setActive (bool active);

    PedalKnob& getKnob() noexcept { return knob; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }
    float getSnapWindow() const noexcept { return snapWindowDb; }

private:
    PedalKnob knob;
    juce::Label nameLabel, valueLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    float snapWindowDb;
    bool snapping = false;

    JUCE_DECLARE_NON_COPYABLE (HeaderKnob)
};

/** AMP, CAB, IN and OUT as the window shows them. */
const HeaderKnobStyle& headerKnobStyle (MainWindowLayout::HeaderKnobIndex index);
} // namespace rigforge
