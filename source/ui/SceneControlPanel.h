#pragma once

// The scene panel: the scene selector, the user-scene buttons (Save, Rename, Delete) and the
// Match Level controls. It keeps no scene data of its own: every 125 ms, and whenever a level
// match operation reports, it rebuilds its children from the processor.

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/HeaderPillButton.h"
#include "ui/SceneControlPanelLayout.h"

class RigforgeAudioProcessor;

namespace rigforge
{
class SceneControlPanelComponent : public juce::Component, public juce::Timer, private juce::ChangeListener
{
public:
    static constexpr int kTimerIntervalMs = 125;

    SceneControlPanelComponent (RigforgeAudioProcessor& processor, std::function<void()> onRename, std::function<void()> onDelete);
    ~SceneControlPanelComponent() override;

    /** Brings every child in line with the processor: the selector's names and selection, the
        reference and match texts, the match button's text and which buttons are enabled. */
    void refreshScenePanel();

    juce::ComboBox& getSelector() noexcept { return selector; }
    HeaderPillButton& getSaveButton() noexcept { return saveButton; }
    HeaderPillButton& getRenameButton() noexcept { return renameButton; }
    HeaderPillButton& getDeleteButton() noexcept { return deleteButton; }
    HeaderPillButton& getMatchButton() noexcept { return matchButton; }
    HeaderPillButton& getResetButton() noexcept { return resetButton; }
    juce::Label& getTitle() noexcept { return title; }
    juce::Label& getReferenceLabel() noexcept { return referenceLabel; }
    juce::Label& getMatchLabel() noexcept { return matchLabel; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override { refreshScenePanel(); }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { refreshScenePanel(); }
    void selectorChanged();
    void matchClicked();
    int selectedScene();
    ScenePanelInputs readInputs (int scene) const;
    void rebuildSelector (int scene);
    static void setButtonEnabled (HeaderPillButton& button, bool enabled);

    RigforgeAudioProcessor& processor;
    std::function<void()> onRename, onDelete;
    bool rebuilding = false;

    juce::Label title;
    juce::ComboBox selector;
    HeaderPillButton saveButton, renameButton, deleteButton, matchButton, resetButton;
    juce::Label referenceLabel, matchLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SceneControlPanelComponent)
};
} // namespace rigforge
