/*
 * Drives the scene panel from the processor. Each refresh reads the rounded scene parameter,
 * rebuilds the selector's fifteen names, packs the level-match status into a ScenePanelInputs, and
 * lets describeScenePanel decide every text and enabled state. Refreshes come from the 125 ms
 * timer and from the level-match broadcaster. They also follow Save, Set Ref, Reset and selector
 * changes. Save, Set Ref and Reset act on the processor directly. Rename and Delete only call the
 * functions the owner handed in.
 */
#include "ui/SceneControlPanel.h"

#include <cmath>

#include "content/parameters/ParameterIds.h"
#include "engine/RigforgeAudioProcessor.h"

namespace rigforge
{
namespace
{
constexpr int kSceneCount = 15;
constexpr float kDisabledAlpha = 0.4f;
constexpr juce::uint32 kUserSceneColour = 0xff5fa8ff;
constexpr juce::uint32 kDeleteColour = 0xffff7a6b;
constexpr juce::uint32 kMatchColour = 0xff7fd6a4;
constexpr juce::uint32 kResetColour = 0xff8a9abb;

// Bold font of the given height and colour. The label ignores clicks, so presses and right-clicks
// reach the panel instead.
void styleLabel (juce::Label& label, float height, juce::uint32 colour, juce::Justification justification)
{
    label.setFont (juce::Font (height, juce::Font::bold));
    label.setColour (juce::Label::textColourId, juce::Colour (colour));
    label.setJustificationType (justification);
    label.setInterceptsMouseClicks (false, false);
}
} // namespace

SceneControlPanelComponent::SceneControlPanelComponent (RigforgeAudioProcessor& p, std::function<void()> renameAction,
                                                        std::function<void()> deleteAction)
    : processor (p),
      onRename (std::move (renameAction)),
      onDelete (std::move (deleteAction)),
      saveButton ("Save", juce::Colour (kUserSceneColour), [this] { processor.saveCurrentUserScene(); refreshScenePanel(); }),
      renameButton ("Rename", juce::Colour (kUserSceneColour), [this] { if (onRename) onRename(); }),
      deleteButton ("Delete", juce::Colour (kDeleteColour), [this] { if (onDelete) onDelete(); }),
      matchButton ("Set Ref", juce::Colour (kMatchColour), [this] { matchClicked(); }),
      resetButton ("Reset", juce::Colour (kResetColour), [this] { processor.resetSceneMatch(); refreshScenePanel(); })
{
    title.setText ("SCENE CONTROL", juce::dontSendNotification);
    styleLabel (title, 14.0f, 0xffd7e1f5, juce::Justification::centred);
    styleLabel (referenceLabel, 11.0f, 0xff96a2b9, juce::Justification::centredLeft);
    styleLabel (matchLabel, 11.0f, 0xffafbeda, juce::Justification::centredLeft);
    // The longest state text, "Waiting for reference...", narrows to fit its row; a longer
    // scene name narrows as far and then ends in an ellipsis, rather than leaving its row.
    referenceLabel.setMinimumHorizontalScale (0.75f);
    referenceLabel.setBorderSize ({});
    matchLabel.setBorderSize ({});

    selector.onChange = [this] { selectorChanged(); };

    for (auto* child : std::initializer_list<juce::Component*> { &title, &selector, &saveButton, &renameButton, &deleteButton,
                                                                  &matchButton, &referenceLabel, &resetButton, &matchLabel })
        addAndMakeVisible (child);

    // Each change the level-match broadcaster sends refreshes the panel at once rather than on the
    // next tick.
    processor.getLevelMatchBroadcaster().addChangeListener (this);
    startTimer (kTimerIntervalMs);
    // The first refresh fills the selector and labels before the timer has fired even once.
    refreshScenePanel();
}

SceneControlPanelComponent::~SceneControlPanelComponent()
{
    // Both are undone first so that no later tick or change message reaches a panel that is being
    // destroyed.
    stopTimer();
    processor.getLevelMatchBroadcaster().removeChangeListener (this);
}

int SceneControlPanelComponent::selectedScene()
{
    // A missing parameter or a non-finite value gives scene 0; any other value is rounded, so 7.6
    // selects scene 8.
    auto* value = processor.getParameterTree().getRawParameterValue (ParamIDs::scenePreset);
    if (value == nullptr)
        return 0;
    const float v = value->load();
    return std::isfinite (v) ? (int) std::lround (v) : 0;
}

void SceneControlPanelComponent::selectorChanged()
{
    // Set while rebuildSelector refills the box, so the rebuild never writes a scene back to the
    // processor.
    if (rebuilding)
        return;
    // Item ids are scene + 1 because a ComboBox treats id 0 as no selection. With nothing
    // selected, only the refresh runs, which restores the processor's scene.
    const int id = selector.getSelectedId();
    if (id > 0)
        processor.setScenePreset (id - 1);
    refreshScenePanel();
}

void SceneControlPanelComponent::matchClicked()
{
    const auto status = processor.getLevelMatchStatus();
    // A trim past the save threshold is saved while no capture runs; otherwise the click asks for
    // a level match. This matches describeScenePanel, which labels the button Save in just that
    // case.
    if (hasMatchToSave (processor.getSceneMatchTrim()) && status.mode == 0)
        processor.saveSceneMatch();
    else
        processor.requestLevelMatch();
    refreshScenePanel();
}

ScenePanelInputs SceneControlPanelComponent::readInputs (int scene) const
{
    const auto status = processor.getLevelMatchStatus();
    ScenePanelInputs in;
    in.scene = scene;
    in.matchTrimDb = processor.getSceneMatchTrim();
    in.matchMode = status.mode;
    in.playing = status.playing;
    in.referenceValid = status.referenceValid;
    in.referenceScene = status.referenceScene;
    // Looked up even without a valid reference; describeScenePanel only shows it for a valid
    // reference scene from 1 to 14.
    in.referenceName = processor.getSceneDisplayName (status.referenceScene);
    // Scenes 7 to 14 map to user slots 0 to 7 (scene 9 reads slot 2). Any other scene reports no
    // data, so Delete stays disabled.
    in.slotHasData = isUserSceneIndex (scene) && processor.getUserScene (scene - 7).hasData;
    return in;
}

void SceneControlPanelComponent::rebuildSelector (int scene)
{
    // Rebuilt on every refresh, so a new name or a deletion shows at once.
    const juce::ScopedValueSetter<bool> quiet (rebuilding, true);
    selector.clear (juce::dontSendNotification);
    for (int i = 0; i < kSceneCount; ++i)
        selector.addItem (processor.getSceneDisplayName (i), i + 1);
    selector.setSelectedId (scene + 1, juce::dontSendNotification);
}

void SceneControlPanelComponent::setButtonEnabled (HeaderPillButton& button, bool enabled)
{
    button.setEnabled (enabled);
    // Disabled buttons are also dimmed to 40 % opacity.
    button.setAlpha (enabled ? 1.0f : kDisabledAlpha);
}

void SceneControlPanelComponent::refreshScenePanel()
{
    const int scene = selectedScene();
    // The selector and the view are both built from the same rounded scene, so the box and the
    // texts agree.
    rebuildSelector (scene);

    const auto view = describeScenePanel (readInputs (scene));
    referenceLabel.setText (view.referenceText, juce::dontSendNotification);
    matchLabel.setText (view.matchText, juce::dontSendNotification);
    matchButton.setLabel (view.matchButtonText); // repaints only when the text changes

    setButtonEnabled (saveButton, view.saveEnabled);
    setButtonEnabled (renameButton, view.renameEnabled);
    setButtonEnabled (deleteButton, view.deleteEnabled);
    setButtonEnabled (matchButton, view.matchEnabled);
    setButtonEnabled (resetButton, view.resetEnabled);
}

void SceneControlPanelComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff181c25));
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (juce::Colour (0xd9465267));
    // Inset by 0.6 px so the 1 px stroke stays inside the component's bounds.
    g.drawRoundedRectangle (bounds.reduced (0.6f), 8.0f, 1.0f);
}

void SceneControlPanelComponent::resized()
{
    const auto l = layoutSceneControlPanel (getWidth(), getHeight());
    title.setBounds (l.title);
    selector.setBounds (l.selector);
    saveButton.setBounds (l.save);
    renameButton.setBounds (l.rename);
    deleteButton.setBounds (l.remove);
    matchButton.setBounds (l.match);
    referenceLabel.setBounds (l.referenceLabel);
    resetButton.setBounds (l.reset);
    matchLabel.setBounds (l.matchLabel);
}
} // namespace rigforge
