#pragma once

// One pedal on the board: a framed block with its title, footswitch, knobs and (for pedals with
// voicings) a row of mode buttons. Knobs follow the parameter tree through slider attachments; the
// footswitch and the mode buttons poll their parameters on the panel's timers.

#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/KnobDef.h"
#include "ui/PedalKnob.h"
#include "ui/StompButton.h"

class RigforgeAudioProcessor;

namespace rigforge
{
class PedalPanel : public juce::Component, public juce::Timer
{
public:
    static constexpr int kPollIntervalMs = 50;
    static constexpr int kStompPollIntervalMs = 50;
    static constexpr int kDefaultKnobSize = 70;

    /** Draws the mode buttons' text in bold 10. */
    class ModeButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    };

    /** An empty `modeParameterId`, or one that names no choice parameter, makes no mode buttons. An
        empty `modeValues` means every choice in order; an empty `modeNames` shows the choices' own
        texts. A transparent `secondColour` means the panel has none. */
    PedalPanel (RigforgeAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters,
                const juce::String& title, const juce::String& switchParameterId, juce::Colour accentColour,
                const std::vector<KnobDef>& knobs, const juce::String& modeParameterId, bool flat,
                juce::Colour secondColour, std::vector<int> modeValues, juce::StringArray modeNames);
    ~PedalPanel() override;

    void setPreferredKnobSize (int size);
    /** The knobs' centre height in the panel; -1 centres them in their band. */
    void setKnobCentreY (int centreY);

    StompButton& getStompButton() noexcept { return stomp; }
    int getNumKnobs() const noexcept { return knobs.size(); }
    PedalKnob& getKnob (int index) { return *knobs[index]; }
    juce::Label& getKnobLabel (int index) { return *knobLabels[index]; }
    int getNumModeButtons() const noexcept { return modeButtons.size(); }
    juce::TextButton& getModeButton (int index) { return *modeButtons[index]; }
    int getModeValue (int index) const { return modeValues[(size_t) index]; }
    bool isShownOn() const noexcept { return shownOn; }

    /** The perceived brightness of a colour, 0..1. */
    static float perceivedBrightness (juce::Colour colour) noexcept;
    /** The text colour of a lit mode button on this background. */
    static juce::Colour modeButtonTextOnColour (juce::Colour secondColour) noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    bool readSwitch() const;
    void addKnob (const KnobDef& knob);
    void addModeButtons (const juce::String& modeParameterId, std::vector<int> values, const juce::StringArray& names);
    void writeModeValue (int value);
    void showModeFromParameter();

    RigforgeAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    juce::String title, switchParameterId, modeParameterId;
    juce::Colour accentColour, secondColour;
    bool flat = false;
    bool shownOn = false;
    int preferredKnobSize = kDefaultKnobSize;
    int knobCentreY = -1;

    ModeButtonLookAndFeel modeButtonLookAndFeel;
    StompButton stomp;
    juce::OwnedArray<PedalKnob> knobs;
    juce::OwnedArray<juce::Label> knobLabels;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::SliderAttachment> knobAttachments;
    juce::OwnedArray<juce::TextButton> modeButtons;
    std::vector<int> modeValues;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PedalPanel)
};
} // namespace rigforge
