#pragma once

// The strip at the top of the window: load and clear the amp model and the cabinet, step to the
// previous or next file of their folders, the cabinet type, the settings cog and the Tone3000 button, and an information area with the model's name,
// its calibration, a badge for the model's kind and the loaded cabinet. It reads the processor
// every 200 ms; the last status message shows on its third row. The Tone3000 button opens the
// online library's menu, whose prompt and result windows keep their last search here.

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
#include "ui/Tone3000Desktop.h"
#include "ui/Tone3000SearchCache.h"
#include "ui/WindowTypeface.h"

class RigforgeAudioProcessor;

namespace rigforge
{
class Tone3000SearchGate;
}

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

    //==============================================================================================
    // The Tone3000 menu, its search prompt and result windows (every callback of a window checks
    // that this header bar still exists).

    /** "Connect to Network" / "Connected", "Search", "Featured", "Reset Login" on the Tone3000 button. */
    void showTone3000Menu();
    /** What a chosen menu item does; 0 (dismissed) does nothing. */
    void handleTone3000MenuResult (int result);
    /** Reopens the cached search's results, with further pages when the cache says there are more. */
    void showTone3000CachedSearchResults();
    /** The featured picks in a window, or a box saying why there are none. */
    void showTone3000FeaturedMenu();
    /** The search prompt: empty for a new search, else filled from the cache. */
    void showTone3000SearchPrompt (bool newSearch);
    /** The prompt's answer: stores the key and opens a results window that runs the search. */
    void finishTone3000SearchPrompt (int result, const Tone3000SearchAnswers& answers);
    void openTone3000ResultsWindow (juce::Component* anchor, const juce::String& title, std::vector<Tone3000ModelInfo> models,
                                    std::vector<Tone3000ResultGroupInfo> groups, const juce::String& countNoun,
                                    Tone3000ResultsComponent::ChoiceCallback choice,
                                    Tone3000ResultsComponent::Fetcher nextPageFetcher,
                                    Tone3000ResultsComponent::Fetcher firstPageFetcher, bool hasMore, int nextPage,
                                    const juce::String& selectedKey,
                                    Tone3000ResultsComponent::ResultsChangedCallback resultsChanged,
                                    Tone3000ResultsComponent::SelectionChangedCallback selectionChanged,
                                    Tone3000ResultsComponent::NewSearchCallback newSearch);

    Tone3000SearchCache& getTone3000SearchCache() noexcept { return tone3000Cache; }
    /** What the "Library" pill does: the window opens the Library window. */
    std::function<void()> onLibrary;

    /** How the menu, prompt, boxes and windows show; tests replace it to run without a display. */
    Tone3000Desktop tone3000Desktop = Tone3000Desktop::system();

    HeaderPillButton& getLoadModelButton() noexcept { return loadModelButton; }
    HeaderPillButton& getTone3000Button() noexcept { return tone3000Button; }
    HeaderPillButton& getLoadCabButton() noexcept { return loadCabButton; }
    HeaderPillButton& getClearAllButton() noexcept { return clearAllButton; }
    HeaderPillButton& getClearCabButton() noexcept { return clearCabButton; }
    HeaderPillButton& getSettingsButton() noexcept { return settingsButton; }
    HeaderPillButton& getToolsButton() noexcept { return toolsButton; }
    HeaderPillButton& getLibraryButton() noexcept { return libraryButton; }
    HeaderPillButton& getPreviousModelButton() noexcept { return previousModelButton; }
    HeaderPillButton& getNextModelButton() noexcept { return nextModelButton; }
    HeaderPillButton& getPreviousCabButton() noexcept { return previousCabButton; }
    HeaderPillButton& getNextCabButton() noexcept { return nextCabButton; }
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
    void connectTone3000Login();
    void disconnectTone3000();
    Tone3000ResultsComponent::ChoiceCallback tone3000DownloadCallback();
    Tone3000ResultsComponent::SelectionChangedCallback tone3000SelectionCallback();
    Tone3000ResultsComponent::NewSearchCallback tone3000NewSearchCallback();

    // The header bar also opens the Tone3000 windows (and draws them for the snapshot tool
    // without a main window), so it keeps the embedded face in use too.
    WindowFontScope windowFont;
    RigforgeAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    AnchorCallback settingsCallback, toolsCallback;

    HeaderPillButton loadModelButton, tone3000Button, loadCabButton, clearAllButton, clearCabButton, settingsButton;
    HeaderPillButton previousModelButton, nextModelButton, previousCabButton, nextCabButton, libraryButton;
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

    Tone3000SearchCache tone3000Cache;
    std::shared_ptr<Tone3000SearchGate> tone3000Gate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
} // namespace rigforge
