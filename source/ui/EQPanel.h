/*
 * Declares the EQ panel component, which owns its controls and their parameter attachments and
 * recomputes an EQPanelLayout whenever it is resized. The getters expose each child and the last
 * layout, so other code can reach or inspect them.
 */
#pragma once

// The face of the four-band EQ: on switch, reset, preset and position boxes and five vertical
// faders (four bands and master) with their names and dB read-outs.

#include <array>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/EQPanelLayout.h"
#include "ui/HeaderPillButton.h"
#include "ui/HeaderPillToggle.h"
#include "ui/IgnoresPopupClicks.h"

class RigforgeAudioProcessor;

namespace rigforge
{
class EQPanel : public juce::Component, public juce::Timer
{
public:
    // Interval of the timer that refreshes the dB read-outs.
    static constexpr int kPollIntervalMs = 100;
    // Taken from the layout so the control arrays and the layout's rectangle arrays always have
    // the same length.
    static constexpr int kNumBands = EQPanelLayout::kNumBands;

    EQPanel (RigforgeAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters);
    ~EQPanel() override;

    HeaderPillToggle& getEqPill() noexcept { return eqPill; }
    HeaderPillButton& getResetPill() noexcept { return resetPill; }
    juce::ComboBox& getPresetBox() noexcept { return presetBox; }
    juce::ComboBox& getPositionBox() noexcept { return positionBox; }
    // band must lie in 0..kNumBands-1 for this and the two label getters.
    juce::Slider& getFader (int band) { return faders[(size_t) band]; }
    juce::Label& getNameLabel (int band) { return nameLabels[(size_t) band]; }
    juce::Label& getValueLabel (int band) { return valueLabels[(size_t) band]; }
    const EQPanelLayout& getLayout() const noexcept { return layout; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    void setUpBand (int band);
    void updateValueLabels();
    static void fillChoices (juce::ComboBox& box, juce::RangedAudioParameter* parameter);

    RigforgeAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;

    HeaderPillToggle eqPill;
    HeaderPillButton resetPill;
    juce::ComboBox presetBox, positionBox;
    // Declared after the boxes, so these attachments are destroyed before the boxes they are bound
    // to.
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> presetAttachment, positionAttachment;
    std::array<IgnoresPopupClicks<juce::Slider>, kNumBands> faders;
    std::array<juce::Label, kNumBands> nameLabels, valueLabels;
    // Declared after the faders for the same reason: members are destroyed in reverse order, so
    // each attachment goes before its slider.
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, kNumBands> faderAttachments;

    // The last computed layout; paint reads it.
    EQPanelLayout layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQPanel)
};
} // namespace rigforge
