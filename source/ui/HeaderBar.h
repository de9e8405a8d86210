#pragma once

// The strip at the top of the window: load and clear the amp model and the cabinet, the cabinet
// type, the settings cog and the Tone3000 button, and an information area with the model's name,
// its calibration, a badge for the model's kind and the loaded cabinet. It reads the processor
// every 200 ms; the last status message shows on its third row.

#include <array>
#include <functional>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/HeaderBarLayout.h"
#include "ui/HeaderPillButton.h"
#include "ui/HeaderPillToggle.h"
#include "ui/HeaderStatusBadge.h"
#include "ui/PedalKnob.h"

class RigforgeAudioProcessor;

namespace rigforge
{
class HeaderBar : public juce::Component, public juce::Timer
{
public:
    static constexpr int kRefreshIntervalMs = 200;
    using AnchorCallback = std::function<void (juce::Component*)>;

    HeaderBar (RigforgeAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters,
               AnchorCallback onSettings, AnchorCallback onTools);
    ~HeaderBar() override;

    /** Reads the processor: model name, calibration, badge, cabinet, debug line, status. */
    void refreshHeaderBar();
    /** Where the information area stops on the right (0: up to the settings cog). */
    void setInfoAreaRight (int x);
    int getInfoAreaRight() const noexcept { return infoAreaRight; }

    void loadCab();

    HeaderPillButton& getLoadModelButton() noexcept { return loadModelButton; }
    HeaderPillButton& getTone3000Button() noexcept { return tone3000Button; }
    HeaderPillButton& getLoadCabButton() noexcept { return loadCabButton; }
    HeaderPillButton& getClearAllButton() noexcept { return clearAllButton; }
    HeaderPillButton& getClearCabButton() noexcept { return clearCabButton; }
    HeaderPillButton& getSettingsButton() noexcept { return settingsButton; }
    HeaderPillButton& getToolsButton() noexcept { return toolsButton; }
    juce::ComboBox& getCabTypeBox() noexcept { return cabTypeBox; }
    juce::ComboBox& getSceneBox() noexcept { return sceneBox; }
    juce::Label& getModelLabel() noexcept { return modelLabel; }
    juce::Label& getCalibrationLabel() noexcept { return calibrationLabel; }
    juce::Label& getCabLabel() noexcept { return cabLabel; }
    juce::Label& getDebugLabel() noexcept { return debugLabel; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    juce::Label& getCabTypeLabel() noexcept { return cabTypeLabel; }
    HeaderStatusBadge& getBadge() noexcept { return badge; }
    const juce::String& getModelName() const noexcept { return modelName; }
    const juce::String& getCalibrationText() const noexcept { return calibrationText; }
    const juce::String& getCabinetText() const noexcept { return cabinetText; }
    const juce::String& getDebugLine() const noexcept { return debugLine; }
    juce::Rectangle<int> getInfoArea() const noexcept { return infoArea; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override { refreshHeaderBar(); }

private:
    void setUpLabels();
    void setUpBoxes();
    void setUpHiddenChildren();
    void layoutInfoArea();
    void readProcessor();
    void refreshSceneBox();
    void updateHiddenKnobs();
    juce::String makeDebugLine (int cabMode, const juce::String& cabNamPath) const;

    RigforgeAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    AnchorCallback settingsCallback, toolsCallback;

    HeaderPillButton loadModelButton, tone3000Button, loadCabButton, clearAllButton, clearCabButton, settingsButton;
    juce::ComboBox cabTypeBox;
    juce::Label modelLabel, calibrationLabel, cabLabel, debugLabel, statusLabel, cabTypeLabel;
    HeaderStatusBadge badge;

    juce::ComboBox sceneBox;
    HeaderPillButton toolsButton;
    HeaderPillToggle bbFirstToggle, klFirstToggle;
    PedalKnob inputKnob, outputKnob;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> inputAttachment, outputAttachment;
    juce::Label sceneCaption, orderCaption, inCaption, outCaption;

    juce::String modelName, calibrationText, cabinetText, debugLine;
    int infoAreaRight = 0;
    juce::Rectangle<int> infoArea;
    bool refreshing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
} // namespace rigforge
