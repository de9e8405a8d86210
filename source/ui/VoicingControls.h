#pragma once

// The window's IR-voice box (the "IR VOICE" title and the Flat / 1x12 / 2x12 / 4x12 pills that
// choose `cab_voice`) and voicing box (the "VOICING" title, the "SWEETEN" knob on `bloom`, and the
// DEEP and BRIGHT switches).

#include <array>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/HeaderPillToggle.h"
#include "ui/MainWindowLayout.h"
#include "ui/PedalKnob.h"

class RigforgeAudioProcessor;

namespace rigforge
{
class VoicingControls
{
public:
    static constexpr juce::uint32 kVoicePillColour = 0xff587bb8;
    static constexpr juce::uint32 kDeepColour = 0xff4876c4;
    static constexpr juce::uint32 kBrightColour = 0xffc59842;
    /** The voicing knob takes the voicing box's teal. */
    static constexpr juce::uint32 kVoicingKnobColour = 0xff578c84;

    VoicingControls (RigforgeAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters);

    void addTo (juce::Component& parent);
    void setBounds (const MainWindowLayout& layout);
    /** The IR-voice title and pills are active only while an impulse response is the cabinet. */
    void setIrVoiceActive (bool active);

    juce::Label& getIrVoiceLabel() noexcept { return irVoiceLabel; }
    HeaderPillToggle& getVoicePill (int index) { return *voicePills[(size_t) index]; }
    juce::Label& getVoicingLabel() noexcept { return voicingLabel; }
    juce::Label& getSweetenLabel() noexcept { return sweetenLabel; }
    PedalKnob& getVoicingKnob() noexcept { return voicingKnob; }
    HeaderPillToggle& getDeepPill() noexcept { return deepPill; }
    HeaderPillToggle& getBrightPill() noexcept { return brightPill; }

private:
    juce::Label irVoiceLabel, voicingLabel, sweetenLabel;
    std::array<std::unique_ptr<HeaderPillToggle>, 4> voicePills;
    PedalKnob voicingKnob;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> voicingAttachment;
    HeaderPillToggle deepPill, brightPill;

    JUCE_DECLARE_NON_COPYABLE (VoicingControls)
};

/** Reads a parameter as a switch (on above 0.5); false when there is no such parameter. */
bool parameterIsOn (juce::AudioProcessorValueTreeState& parameters, const char* id);
} // namespace rigforge
