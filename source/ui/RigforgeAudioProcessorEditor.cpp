/*
 * Builds the plugin's main window: header bar and four header knobs, scene panel, EQ, voicing
 * controls, the pedal panels with the drive-order tile, three switch pills, a tuner overlay and a
 * quick-start card. Children read and write the processor's parameter tree, and window settings
 * kept in the rig state are read under its lock. refresh() pulls the header, knob labels, tuner
 * switch, meters and cabinet mode from the processor. resized() recomputes one layout, places
 * every child from it, and stacks the quick-start card and tuner overlay above the rest. Menus,
 * prompts, messages and URL launching go through optional function members, and each asynchronous
 * answer holds a SafePointer so it does nothing once the window is gone.
 */
#include "ui/RigforgeAudioProcessorEditor.h"

#include "content/assets/UserManual.h"
#include "content/parameters/ParameterIds.h"
#include "engine/EditorFactory.h"
#include "engine/RigforgeAudioProcessor.h"
#include "ui/MainWindowPaint.h"
#include "ui/PedalPanelDefinitions.h"
#include "ui/AboutDialog.h"
#include "ui/LibraryWindow.h"
#include "ui/SettingsMenu.h"

namespace rigforge
{
namespace
{
constexpr juce::uint32 kTunerPillColour = 0xff69dcff;
constexpr juce::uint32 kStereoPillColour = 0xff40e080;
constexpr juce::uint32 kPhonesPillColour = 0xffb080e8;
constexpr juce::uint32 kClosePillColour = 0xff8a9abb;
constexpr float kDisabledAlpha = 0.4f;
} // namespace

// The header bar's preferences callback ignores a null anchor, because the menu must open at a
// component. STEREO and PHONES use toggleSwitchParameter, while TUNER sets its value directly.
RigforgeAudioProcessorEditor::RigforgeAudioProcessorEditor (RigforgeAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      parameters (p.getParameterTree()),
      headerBar (p, parameters, [this] (juce::Component* anchor) { if (anchor != nullptr) showPreferencesDialog (*anchor); }, {}),
      scenePanel (p, [this] { renameSelectedUserScene(); }, [this] { deleteSelectedUserScene(); }),
      eqPanel (p, parameters),
      voicing (p, parameters),
      driveOrderTile (p),
      tunerPill ("TUNER", juce::Colour (kTunerPillColour),
                 // The plain flip: the tuner is not a pedal, so no switch-pressed mark.
                 [this] { processor.setParameterValue (ParamIDs::tunerOn, parameterIsOn (parameters, ParamIDs::tunerOn) ? 0.0f : 1.0f); },
                 [this] { return parameterIsOn (parameters, ParamIDs::tunerOn); }),
      stereoPill ("STEREO", juce::Colour (kStereoPillColour), [this] { processor.toggleSwitchParameter (ParamIDs::biampOn); },
                  [this] { return parameterIsOn (parameters, ParamIDs::biampOn); }),
      phonesPill ("PHONES", juce::Colour (kPhonesPillColour), [this] { processor.toggleSwitchParameter (ParamIDs::hpMode); },
                  [this] { return parameterIsOn (parameters, ParamIDs::hpMode); }),
      tunerDisplay (p),
      quickStartClose (juce::CharPointer_UTF8 ("\xc3\x97"), juce::Colour (kClosePillColour), [this] { setQuickStartVisible (false, true); })
{
    // The colours are put into lookAndFeel before it is installed, so the children added below
    // draw with them from the start.
    applyWindowColours (lookAndFeel);
    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (headerBar);
    headerBar.onLibrary = [this] { showLibrary(); };
    // Four header knobs, one per HeaderKnobIndex from 0 to 3.
    for (int i = 0; i < 4; ++i)
    {
        const auto index = (MainWindowLayout::HeaderKnobIndex) i;
        headerKnobs[(size_t) i] = std::make_unique<HeaderKnob> (parameters, headerKnobStyle (index));
        headerKnobs[(size_t) i]->addTo (*this);
    }
    // Only the cab knob is skewed around zero.
    getHeaderKnob (MainWindowLayout::cab).skewAroundZero();

    addAndMakeVisible (scenePanel);
    addAndMakeVisible (eqPanel);
    voicing.addTo (*this);
    addPedalPanels();
    addAndMakeVisible (tunerPill);
    addAndMakeVisible (stereoPill);
    addAndMakeVisible (phonesPill);
    // Added hidden; followTunerSwitch shows it when the tuner parameter is on.
    addChildComponent (tunerDisplay);
    setUpQuickStart();
    // Tagged only after every child exists, since the hook listens on all nested children.
    tagMidiTargets();

    setResizable (false, false);
    // setSize lays out the children through resized; the quick-start parts stay hidden until the
    // call at the end.
    setSize (kWidth, kHeight);
    updateValueLabels();
    startTimer (kTimerIntervalMs);
    refreshHeaderBar();

    // The launch setting is read under the rig state's lock and applied without persisting, so
    // opening the window never changes it.
    bool showQuickStart = true;
    {
        auto& state = processor.getRigState();
        const StateLock::ScopedLockType lock (state.stateLock);
        showQuickStart = state.settings.showQuickStartOnLaunch;
    }
    setQuickStartVisible (showQuickStart, false);
}

RigforgeAudioProcessorEditor::~RigforgeAudioProcessorEditor()
{
    // The timer is stopped first so no callback runs on a half-destroyed window. The look and feel
    // is detached last so no component still points at the member when it is destroyed.
    stopTimer();
    removeMouseListener (&midiLearnHook);
    midiBindingsWindow.reset();
    libraryWindow.reset();
    setLookAndFeel (nullptr);
}

void RigforgeAudioProcessorEditor::addPedalPanels()
{
    const auto& definitions = pedalPanelDefinitions();
    for (size_t i = 0; i < pedalPanels.size(); ++i)
    {
        // Panels are matched to definitions by index, so definitions must have at least
        // pedalPanels.size() entries. The order of adding sets the children's order.
        pedalPanels[i] = makePedalPanel (processor, parameters, definitions[i]);
        // The drive-order tile chooses between BB and GOLD DRIVE, so it comes between them.
        if (i == (size_t) MainWindowLayout::goldDrive)
            addAndMakeVisible (driveOrderTile);
        addAndMakeVisible (*pedalPanels[i]);
    }
    // TREM and REVERB share one preferred knob centre height.
    getPedalPanel (MainWindowLayout::trem).setKnobCentreY (kTremverbKnobCentreY);
    getPedalPanel (MainWindowLayout::reverb).setKnobCentreY (kTremverbKnobCentreY);
}

void RigforgeAudioProcessorEditor::tagMidiTargets()
{
    // The controls inside the panels tag themselves; these belong to the window.
    tagMidiTarget (tunerPill, ParamIDs::tunerOn);
    tagMidiTarget (stereoPill, ParamIDs::biampOn);
    tagMidiTarget (phonesPill, ParamIDs::hpMode);
    tagMidiTarget (driveOrderTile, ParamIDs::driveOrder);
    tagMidiTarget (scenePanel.getSelector(), ParamIDs::scenePreset);

    midiLearnHook.onRightClick = [this] (MidiTarget target, juce::Component& control) { showMidiLearnMenu (target, control); };
    // The true flag forwards events from every nested child, so a right-click on any tagged
    // control reaches the hook.
    addMouseListener (&midiLearnHook, true);
}

void RigforgeAudioProcessorEditor::showMidiLearnMenu (MidiTarget target, juce::Component& anchor)
{
    const auto items = buildMidiLearnMenuItems (readMidiLearnMenuState (processor, target));
    // If the window is gone when a choice arrives, the SafePointer makes it do nothing; a result
    // of 0 is a dismissed menu.
    auto chosen = [window = juce::Component::SafePointer<RigforgeAudioProcessorEditor> (this), target] (int result) {
        if (window != nullptr && result != 0)
            applyMidiLearnMenuResult (window->processor, target, result);
    };
    // When a showMenu function is set, it takes the menu instead of the popup.
    if (showMenu)
    {
        showMenu (items, anchor, std::move (chosen));
        return;
    }
    showWindowMenu (items, anchor, std::move (chosen));
}

void RigforgeAudioProcessorEditor::showWindowMenu (const std::vector<SettingsMenuItem>& items, juce::Component& anchor,
                                                   std::function<void (int)> chosen)
{
    // A menu on the desktop takes JUCE's default look unless it is given the window's.
    auto menu = makeSettingsPopupMenu (items);
    menu.setLookAndFeel (&lookAndFeel);
    // The call returns at once; chosen runs later with the picked item's ID, or 0.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&anchor), std::move (chosen));
}

void RigforgeAudioProcessorEditor::showMidiBindings()
{
    // Created on first use and then kept, so later calls only place the same window again.
    if (midiBindingsWindow == nullptr)
        midiBindingsWindow = makeMidiBindingsWindow (processor);
    placeMidiBindingsWindow (*midiBindingsWindow, this);
}

void RigforgeAudioProcessorEditor::showLibrary()
{
    if (libraryWindow == nullptr)
        libraryWindow = makeLibraryWindow (processor);
    placeLibraryWindow (*libraryWindow, this);
}

LibraryComponent* RigforgeAudioProcessorEditor::getLibraryList() const
{
    // Null when the window hasn't been opened or its content isn't a LibraryComponent.
    return libraryWindow != nullptr ? dynamic_cast<LibraryComponent*> (libraryWindow->getContentComponent()) : nullptr;
}

MidiBindingsComponent* RigforgeAudioProcessorEditor::getMidiBindingsList() const
{
    return midiBindingsWindow != nullptr ? dynamic_cast<MidiBindingsComponent*> (midiBindingsWindow->getContentComponent()) : nullptr;
}

void RigforgeAudioProcessorEditor::setUpQuickStart()
{
    quickStartTitle.setText ("Quick Start", juce::dontSendNotification);
    quickStartTitle.setFont (juce::Font (20.0f, juce::Font::bold));
    quickStartTitle.setColour (juce::Label::textColourId, juce::Colour (0xfff6faff));
    quickStartTitle.setJustificationType (juce::Justification::centredLeft);

    manualButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2670f5));
    manualButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff3480ff));
    manualButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff5faff));
    manualButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xfff5faff));
    manualButton.onClick = [this] { openUserManual(); };

    openSettingsButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2d3448));
    openSettingsButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff374058));
    openSettingsButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffb4c3dc));
    openSettingsButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffc8d7f0));
    // The settings menu opens at the header bar's cog, where it opens when the cog is clicked.
    openSettingsButton.onClick = [this] { showPreferencesDialog (headerBar.getSettingsButton()); };

    // The card is added first so the title, body, buttons and close pill added after it sit above
    // it; all of them start hidden.
    for (auto* part : std::initializer_list<juce::Component*> { &quickStartCard, &quickStartTitle, &quickStartBody,
                                                                 &manualButton, &openSettingsButton, &quickStartClose })
        addChildComponent (part);
}

void RigforgeAudioProcessorEditor::setQuickStartVisible (bool show, bool persist)
{
    quickStartShown = show;
    for (auto* part : std::initializer_list<juce::Component*> { &quickStartTitle, &quickStartBody, &quickStartCard,
                                                                 &manualButton, &openSettingsButton, &quickStartClose })
        part->setVisible (show);

    // Only hiding with persist writes the setting, and it writes false; showing never writes it.
    if (persist && ! show)
    {
        auto& state = processor.getRigState();
        const StateLock::ScopedLockType lock (state.stateLock);
        state.settings.showQuickStartOnLaunch = false;
    }
    // Bounds are set only while the card is shown, so resized places the parts and lifts them to
    // the front.
    resized();
    repaint();
}

void RigforgeAudioProcessorEditor::showPreferencesDialog (juce::Component& anchor)
{
    // When onShowPreferences is set, it replaces the settings menu entirely.
    if (onShowPreferences)
    {
        onShowPreferences (anchor);
        return;
    }
    const auto items = buildSettingsMenuItems (readSettingsMenuState (processor));
    auto chosen = [window = juce::Component::SafePointer<RigforgeAudioProcessorEditor> (this)] (int result) {
        if (window != nullptr && result != 0)
            window->handleSettingsMenuResult (result);
    };
    if (showMenu)
    {
        showMenu (items, anchor, std::move (chosen));
        return;
    }
    showWindowMenu (items, anchor, std::move (chosen));
}

void RigforgeAudioProcessorEditor::handleSettingsMenuResult (int result)
{
    if (result == 0)
        return;
    // The window's own actions are handed over as callbacks; applySettingsMenuResult decides which
    // one, if any, runs.
    SettingsMenuWindowActions actions;
    actions.showQuickStart = [this] { setQuickStartVisible (true, false); };
    actions.confirmResetUserScenes = [this] { confirmResetUserScenes(); };
    actions.showAbout = [this] { showAboutDialog (this); };
    actions.showMidiBindings = [this] { showMidiBindings(); };
    applySettingsMenuResult (processor, result, actions);
}

int RigforgeAudioProcessorEditor::selectedSceneIndex()
{
    auto* value = parameters.getRawParameterValue (ParamIDs::scenePreset);
    // The choice value is rounded to the nearest index, so 3.0 gives 3; a missing parameter reads
    // as scene 0.
    return value != nullptr ? juce::roundToInt (value->load()) : 0;
}

void RigforgeAudioProcessorEditor::renameSelectedUserScene()
{
    const int scene = selectedSceneIndex();
    // A negative slot means the selected scene can't be renamed. Without a prompt function,
    // nothing happens.
    const int slot = slotToRename (scene);
    if (slot < 0 || ! showPrompt)
        return;
    // The answer goes to the slot chosen now, even if the selection moves while the prompt is open.
    showPrompt (renamePrompt (processor.getSceneDisplayName (scene)),
                [window = juce::Component::SafePointer<RigforgeAudioProcessorEditor> (this), slot] (int result, const juce::String& text) {
                    if (window == nullptr)
                        return;
                    finishRename (window->processor, slot, result, text);
                    window->scenePanel.refreshScenePanel();
                });
}

void RigforgeAudioProcessorEditor::deleteSelectedUserScene()
{
    const int scene = selectedSceneIndex();
    // Only a user scene that holds data yields a slot, and the slot is fixed before the prompt
    // opens.
    const int slot = slotToDelete (scene, isUserSceneIndex (scene) && processor.getUserScene (scene - 7).hasData);
    if (slot < 0 || ! showPrompt)
        return;
    showPrompt (deletePrompt(),
                [window = juce::Component::SafePointer<RigforgeAudioProcessorEditor> (this), slot] (int result, const juce::String&) {
                    if (window == nullptr)
                        return;
                    finishDelete (window->processor, slot, result);
                    window->scenePanel.refreshScenePanel();
                });
}

void RigforgeAudioProcessorEditor::confirmResetUserScenes()
{
    if (! showPrompt)
        return;
    // The scene panel is refreshed after every answer, whichever button was chosen.
    showPrompt (resetUserScenesPrompt(),
                [window = juce::Component::SafePointer<RigforgeAudioProcessorEditor> (this)] (int result, const juce::String&) {
                    if (window == nullptr)
                        return;
                    finishResetUserScenes (window->processor, result);
                    window->scenePanel.refreshScenePanel();
                });
}

void RigforgeAudioProcessorEditor::openUserManual()
{
    const auto file = findManualFile ? findManualFile() : juce::File();
    if (! file.existsAsFile())
    {
        // Never offer the missing file as a page to visit: say what is missing and where it was
        // looked for, so that a broken installation can be put right.
        juce::StringArray places;
        for (const auto& candidate : userManualCandidates())
            places.add (candidate.getFullPathName());
        if (showMessage)
            showMessage (juce::MessageBoxIconType::WarningIcon, "Couldn't Open User Manual",
                         "The user manual is not installed. Rigforge looked for it here:\n\n" + places.joinIntoString ("\n"));
        return;
    }
    const juce::URL address (file);
    // The card is hidden, and its launch setting turned off, only once the manual has actually
    // been opened.
    if (launchUrl && launchUrl (address))
    {
        setQuickStartVisible (false, true);
        return;
    }
    // If launching fails, the file's address is shown, without query parameters, for the user to
    // open by hand.
    if (showMessage)
        showMessage (juce::MessageBoxIconType::WarningIcon, "Couldn't Open User Manual",
                     "Please visit " + address.toString (false) + " in your browser.");
}

void RigforgeAudioProcessorEditor::refresh()
{
    // Pulls each display from the processor in turn, so meters and cabinet state are read fresh on
    // every call.
    refreshHeaderBar();
    updateValueLabels();
    followTunerSwitch();
    updateMeters();
    updateCabinetControls();
}

void RigforgeAudioProcessorEditor::updateValueLabels()
{
    for (auto& knob : headerKnobs)
        knob->updateValueLabel();
}

void RigforgeAudioProcessorEditor::followTunerSwitch()
{
    const bool on = parameterIsOn (parameters, ParamIDs::tunerOn);
    // Only a change does any work, so repeated calls with the same state cost one parameter read.
    if (on == tunerOverlayShown)
        return;
    tunerOverlayShown = on;
    tunerDisplay.setVisible (on);
    resized();
    repaint();
}

void RigforgeAudioProcessorEditor::updateMeters()
{
    const auto& readouts = processor.getReadouts();
    // Each level is loaded once so the ring and the tooltip agree; for example, -12.34 shows as
    // "-12.3 dBFS".
    const float inputDb = readouts.inputMeterDb.load();
    const float outputDb = readouts.outputMeterDb.load();
    auto& in = getHeaderKnob (MainWindowLayout::in);
    auto& out = getHeaderKnob (MainWindowLayout::out);
    in.showMeterLevel (meterRingLevel (inputDb));
    out.showMeterLevel (meterRingLevel (outputDb));
    in.getKnob().setTooltip ("Input level: " + juce::String (inputDb, 1) + " dBFS");
    out.getKnob().setTooltip ("Output level: " + juce::String (outputDb, 1) + " dBFS");
}

int RigforgeAudioProcessorEditor::readCabinetMode() const
{
    auto& state = processor.getRigState();
    // cabMode lives in the rig state rather than the parameter tree, so it is read under the state
    // lock.
    const StateLock::ScopedLockType lock (state.stateLock);
    return state.assets.cabMode;
}

void RigforgeAudioProcessorEditor::updateCabinetControls()
{
    const int mode = readCabinetMode();
    // The cab knob is inactive only in cabModeNone, and the voicing's IR control is active only in
    // cabModeIr.
    getHeaderKnob (MainWindowLayout::cab).setActive (mode != cabModeNone);
    voicing.setIrVoiceActive (mode == cabModeIr);
}

void RigforgeAudioProcessorEditor::paint (juce::Graphics& g)
{
    paintMainWindow (g, getLocalBounds(), layout, tunerOverlayShown);
}

void RigforgeAudioProcessorEditor::resized()
{
    // The body font's height is passed in so the quick-start regions can be sized to its text.
    layout = computeMainWindowLayout (getWidth(), getHeight(), QuickStartBodyComponent::bodyFont().getHeight());

    headerBar.setBounds (layout.headerBar);
    headerBar.setInfoAreaRight (layout.headerInfoRight);
    for (size_t i = 0; i < headerKnobs.size(); ++i)
        headerKnobs[i]->setBounds (layout.headerKnobs[i]);

    scenePanel.setBounds (layout.sceneBox);
    eqPanel.setBounds (layout.eqPanel);
    voicing.setBounds (layout);
    for (size_t i = 0; i < pedalPanels.size(); ++i)
        pedalPanels[i]->setBounds (layout.pedals[i]);
    driveOrderTile.setBounds (layout.driveOrderTile);

    tunerPill.setBounds (layout.tunerPill);
    stereoPill.setBounds (layout.stereoPill);
    phonesPill.setBounds (layout.phonesPill);

    // Quick-start parts are placed only while shown. They are brought to front in list order
    // without taking focus, so the close pill ends up on top.
    if (quickStartShown)
    {
        const auto& q = layout.quickStart;
        quickStartCard.setBounds (q.card);
        quickStartTitle.setBounds (q.title);
        quickStartClose.setBounds (q.close);
        quickStartBody.setBounds (q.body);
        manualButton.setBounds (q.manual);
        openSettingsButton.setBounds (q.openSettings);
        for (auto* part : std::initializer_list<juce::Component*> { &quickStartCard, &quickStartTitle, &quickStartBody,
                                                                     &manualButton, &openSettingsButton, &quickStartClose })
            part->toFront (false);
    }

    // A hidden tuner gets empty bounds. When shown, it is lifted last, above the quick-start card.
    tunerDisplay.setBounds (tunerOverlayShown ? layout.tunerOverlay : juce::Rectangle<int>());
    if (tunerOverlayShown)
        tunerDisplay.toFront (false);
}
} // namespace rigforge

juce::AudioProcessorEditor* createRigforgeEditor (RigforgeAudioProcessor& processor)
{
    // The caller owns the returned editor.
    return new rigforge::RigforgeAudioProcessorEditor (processor);
}
