#pragma once

// The program's window: the header knobs, the row of scene / EQ / IR-voice / voicing boxes, the
// nine pedal panels and the drive-order tile, the bottom pills, the tuner overlay and the
// quick-start card, on a fixed 965 x 790 surface. A 125 ms timer follows the processor.

#include <array>
#include <functional>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "content/assets/UserManual.h"
#include "ui/DriveOrderTile.h"
#include "ui/EQPanel.h"
#include "ui/HeaderBar.h"
#include "ui/HeaderKnob.h"
#include "ui/HeaderPillButton.h"
#include "ui/HeaderPillToggle.h"
#include "ui/LibraryWindow.h"
#include "ui/MainWindowLayout.h"
#include "ui/MidiBindingsWindow.h"
#include "ui/MidiLearnMenu.h"
#include "ui/NAMLookAndFeel.h"
#include "ui/PedalPanel.h"
#include "ui/QuickStartCard.h"
#include "ui/SceneControlPanel.h"
#include "ui/ScenePrompts.h"
#include "ui/TunerDisplay.h"
#include "ui/VoicingControls.h"
#include "ui/WindowMessageBox.h"
#include "ui/WindowTypeface.h"

class RigforgeAudioProcessor;

namespace rigforge
{
class RigforgeAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    static constexpr int kWidth = 965;
    static constexpr int kHeight = 790;
    static constexpr int kTimerIntervalMs = 125;
    static constexpr int kTremverbKnobCentreY = 88;

    explicit RigforgeAudioProcessorEditor (RigforgeAudioProcessor& processor);
    ~RigforgeAudioProcessorEditor() override;

    /** Shows or hides the quick-start card; hiding it with `persist` stops it showing at launch. */
    void setQuickStartVisible (bool show, bool persist);
    bool isQuickStartShown() const noexcept { return quickStartShown; }
    bool isTunerOverlayShown() const noexcept { return tunerOverlayShown; }

    /** One tick of the window's timer: value labels, tuner overlay, meters, tooltips, and the
        controls that depend on the cabinet mode. */
    void refresh();

    /** Opens the settings menu at `anchor`, or calls `onShowPreferences` instead when that is set
        (tests use it to see where the menu would open). */
    void showPreferencesDialog (juce::Component& anchor);
    std::function<void (juce::Component&)> onShowPreferences;
    /** What a chosen settings-menu item does; 0 (dismissed) does nothing. */
    void handleSettingsMenuResult (int result);

    /** Opens the MIDI menu of the control `anchor` (right-clicked) drives. */
    void showMidiLearnMenu (MidiTarget target, juce::Component& anchor);
    /** How a menu is shown: items, the component it opens at, and what to do with the chosen id
        (0 when dismissed). Tests replace it to choose items without a display. */
    std::function<void (const std::vector<SettingsMenuItem>&, juce::Component&, std::function<void (int)>)> showMenu;
    /** Sees every right-click inside the window; public so that tests can hand it one. */
    MidiLearnMouseHook& getMidiLearnMouseHook() noexcept { return midiLearnHook; }

    /** Opens the "MIDI Bindings" window, or brings the open one to the front. */
    void showMidiBindings();
    /** The open "MIDI Bindings" list, if any. */
    MidiBindingsComponent* getMidiBindingsList() const;
    /** The header's "Library" pill: opens (or brings back) the Library window. */
    void showLibrary();
    /** The Library window's list while the window exists; nullptr before. */
    LibraryComponent* getLibraryList() const;

    /** Opens the bundled user guide in the browser; a warning box says where it is when that fails. */
    void openUserManual();
    /** Where the guide is looked for, and how a page is opened; tests replace them so that no
        browser starts. */
    std::function<juce::File()> findManualFile = [] { return findUserManualFile(); };
    std::function<bool (const juce::URL&)> launchUrl = [] (const juce::URL& url) { return url.launchInDefaultBrowser(); };
    /** How the window's message boxes are shown; tests replace it to read them without a display. */
    std::function<void (juce::MessageBoxIconType, const juce::String& title, const juce::String& text)> showMessage =
        [this] (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text) {
            showWindowMessageBox (icon, title, text, this);
        };

    /** The scene panel's Rename and Delete: open the prompt for the selected user scene (Delete
        only when that slot holds a saved rig); nothing happens for any other selection. */
    void renameSelectedUserScene();
    void deleteSelectedUserScene();
    /** Asks before clearing all eight user scene slots. */
    void confirmResetUserScenes();
    /** How a prompt is shown; tests replace it to answer prompts without a display. */
    std::function<void (const PromptContent&, PromptCallback)> showPrompt = [] (const PromptContent& prompt, PromptCallback callback) {
        showPromptWindow (prompt, std::move (callback));
    };

    const MainWindowLayout& getLayout() const noexcept { return layout; }
    HeaderKnob& getHeaderKnob (MainWindowLayout::HeaderKnobIndex index) { return *headerKnobs[(size_t) index]; }
    PedalPanel& getPedalPanel (MainWindowLayout::PedalIndex index) { return *pedalPanels[(size_t) index]; }
    DriveOrderTile& getDriveOrderTile() noexcept { return driveOrderTile; }
    EQPanel& getEqPanel() noexcept { return eqPanel; }
    VoicingControls& getVoicingControls() noexcept { return voicing; }
    HeaderPillToggle& getTunerPill() noexcept { return tunerPill; }
    HeaderPillToggle& getStereoPill() noexcept { return stereoPill; }
    HeaderPillToggle& getPhonesPill() noexcept { return phonesPill; }
    HeaderBar& getHeaderBar() noexcept { return headerBar; }
    SceneControlPanelComponent& getScenePanel() noexcept { return scenePanel; }
    TunerDisplay& getTunerDisplay() noexcept { return tunerDisplay; }
    QuickStartCardComponent& getQuickStartCard() noexcept { return quickStartCard; }
    QuickStartBodyComponent& getQuickStartBody() noexcept { return quickStartBody; }
    juce::Label& getQuickStartTitle() noexcept { return quickStartTitle; }
    juce::TextButton& getManualButton() noexcept { return manualButton; }
    juce::TextButton& getOpenSettingsButton() noexcept { return openSettingsButton; }
    HeaderPillButton& getQuickStartClose() noexcept { return quickStartClose; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override { refresh(); }

private:
    void setUpQuickStart();
    void tagMidiTargets();
    void showWindowMenu (const std::vector<SettingsMenuItem>& items, juce::Component& anchor, std::function<void (int)> chosen);
    void addPedalPanels();
    void refreshHeaderBar() { headerBar.refreshHeaderBar(); }
    void updateValueLabels();
    void followTunerSwitch();
    void updateMeters();
    void updateCabinetControls();
    int readCabinetMode() const;
    int selectedSceneIndex();

    // First, so that every font the window's parts make finds the embedded face.
    WindowFontScope windowFont;
    RigforgeAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    NAMLookAndFeel lookAndFeel;

    HeaderBar headerBar;
    std::array<std::unique_ptr<HeaderKnob>, 4> headerKnobs;
    SceneControlPanelComponent scenePanel;
    EQPanel eqPanel;
    VoicingControls voicing;
    std::array<std::unique_ptr<PedalPanel>, 8> pedalPanels;
    DriveOrderTile driveOrderTile;
    HeaderPillToggle tunerPill, stereoPill, phonesPill;
    TunerDisplay tunerDisplay;

    QuickStartCardComponent quickStartCard;
    juce::Label quickStartTitle;
    QuickStartBodyComponent quickStartBody;
    juce::TextButton manualButton { "Manual" }, openSettingsButton { "Open Settings" };
    HeaderPillButton quickStartClose;

    juce::TooltipWindow tooltipWindow { this };
    MidiLearnMouseHook midiLearnHook;
    std::unique_ptr<juce::DocumentWindow> midiBindingsWindow, libraryWindow;

    MainWindowLayout layout;
    bool quickStartShown = true;
    bool tunerOverlayShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RigforgeAudioProcessorEditor)
};
} // namespace rigforge
