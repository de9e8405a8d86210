// The settings menu's MIDI items through the window: the four actions learned and forgotten, the
// MIDI channel, and the "MIDI Bindings" window that lists and forgets; and everything the menus
// made surviving a saved-and-restored state.

#include "ui/MidiWindowTestSupport.h"

namespace rigforge::test
{
namespace
{
using L = MainWindowLayout;
namespace Ids = SettingsMenuIds;

// Action ids are offsets from firstLearnAction, which the submenu lists as 830 to 833.
int learnId (MidiAction action)
{
    return Ids::firstLearnAction + (int) action;
}
// The same offsets from firstForgetAction give ids 840 to 843.
int forgetId (MidiAction action)
{
    return Ids::firstForgetAction + (int) action;
}

// Adds a scene reader and silent waits to MidiLearnWindow for tests that depend on timing.
class MidiSettingsWindow : public MidiLearnWindow
{
protected:
    // Reads scenePreset's raw value and rounds it to a scene index.
    int scene() { return juce::roundToInt (value (ParamIDs::scenePreset)); }
    /** Blocks of silence, as time passes between presses. */
    void wait (int blocks)
    {
        // Each block is 128 samples at 48 kHz, about 2.67 ms.
        for (int b = 0; b < blocks; ++b)
            harness.playBlock (silence.data(), harness.blockSize());
    }
};

TEST_F (MidiSettingsWindow, TheMidiSubmenuListsLearnCancelAndForgetForTheFourActions)
{
    // Goes through the captured showMenu, which fills menu with the whole settings menu.
    editor.showPreferencesDialog (editor.getHeaderBar().getSettingsButton());
    const SettingsMenuItem* midi = nullptr;
    // The top-level item's text has two leading spaces, so the match is exact.
    for (const auto& i : menu)
        if (i.text == "  MIDI")
            midi = &i;
    ASSERT_NE (midi, nullptr);
    // Nothing is bound or learning yet. Cancel (id 10) and all four Forget items are therefore
    // greyed, and a separator splits Learn from Forget.
    EXPECT_EQ (describe (midi->subItems), "830 Learn Next scene | 831 Learn Previous scene | 832 Learn Tuner | 833 Learn Tap tempo"
                                          " | 10 Cancel MIDI Learn (grey) | -"
                                          " | 840 Forget Next scene (grey) | 841 Forget Previous scene (grey)"
                                          " | 842 Forget Tuner (grey) | 843 Forget Tap tempo (grey)");
}

TEST_F (MidiSettingsWindow, EachActionIsLearnedFromTheMenuAndActsOnItsCc)
{
    // Starting from scene 2 lets both next and previous scene move and show.
    processor().setScenePreset (2);
    processor().runSceneWatchers();
    const struct
    {
        MidiAction action;
        int controller;
    } actions[] = { { MidiAction::nextScene, 30 }, { MidiAction::previousScene, 31 }, { MidiAction::tuner, 32 }, { MidiAction::tapTempo, 33 } };
    for (const auto& a : actions)
    {
        chooseSetting (learnId (a.action));
        EXPECT_TRUE (settingsItem (learnId (a.action)).ticked);
        EXPECT_TRUE (settingsItem (Ids::cancelMidiLearn).enabled);
        // The CC completes the learn. settingsItem reopens the menu each call, so Forget shows the
        // new binding.
        sendCc (a.controller, 127);
        const auto forget = settingsItem (forgetId (a.action));
        EXPECT_TRUE (forget.enabled);
        EXPECT_EQ (forget.text, "Forget " + midiTargetDisplayName (MidiTarget::action (a.action)) + " (CC " + juce::String (a.controller) + ")");
    }
    // The fourth CC completed the last learn, so nothing is pending.
    EXPECT_FALSE (settingsItem (Ids::cancelMidiLearn).enabled);

    // Each action press is 0 then 127, giving scene 2 to 3 and back to 2.
    sendCc (30, 0);
    sendCc (30, 127);
    EXPECT_EQ (scene(), 3);
    sendCc (31, 0);
    sendCc (31, 127);
    EXPECT_EQ (scene(), 2);

    const float tunerBefore = value (ParamIDs::tunerOn);
    sendCc (32, 0);
    sendCc (32, 127);
    EXPECT_NE (value (ParamIDs::tunerOn), tunerBefore);

    // Two taps 300 ms apart (112.5 blocks of 128 at 48 kHz) set the delay to 300 ms of its 20-600 ms:
    // (0.300 - 0.020) / 0.580 = 0.4828, the knob's 0.48.
    // A footswitch that also sends its release: a press is 127 after 0.
    sendCc (33, 0);
    // The first tap lands at sample 0 of this block. The block's remaining 128 samples, one
    // release block, 110 silent blocks and 64 more samples make 112 × 128 + 64 = 14400 samples,
    // which is 0.300 s at 48 kHz.
    sendCc (33, 127);
    sendCc (33, 0);
    wait (110);
    harness.nextBlockMidi().addEvent (juce::MidiMessage::controllerEvent (1, 33, 127), 64);
    harness.playBlock (silence.data(), harness.blockSize());
    EXPECT_FLOAT_EQ (value (ParamIDs::aquaDelay), 0.48f);

    chooseSetting (forgetId (MidiAction::nextScene));
    EXPECT_FALSE (settingsItem (forgetId (MidiAction::nextScene)).enabled);
    // Runs the watchers so the scene read below already reflects the tap.
    processor().runHousekeepingTick();
    const int sceneBefore = scene(); // "Custom" once the watcher saw the tap move the delay
    sendCc (30, 0);
    sendCc (30, 127);
    // CC 30 is no longer bound, so the scene holds.
    EXPECT_EQ (scene(), sceneBefore);
    // Forgetting one action keeps the others bound.
    EXPECT_TRUE (processor().getMidiBindings().find (MidiTarget::action (MidiAction::previousScene)));
}

TEST_F (MidiSettingsWindow, CancelFromTheSettingsMenuStopsALearn)
{
    chooseSetting (learnId (MidiAction::tuner));
    chooseSetting (Ids::cancelMidiLearn);
    // After the cancel, CC 40 binds nothing.
    sendCc (40, 127);
    EXPECT_TRUE (processor().getMidiBindings().isEmpty());
}

// While Omni, CCs on any channel are accepted. After a channel is chosen, only that channel's CCs
// reach bindings. Choosing Omni again restores any channel.
TEST_F (MidiSettingsWindow, TheChannelItemFiltersEveryMessage)
{
    auto& knob = editor.getPedalPanel (L::delay).getKnob (2); // MIX
    chooseOn (knob, MidiLearnMenuIds::learn);
    sendCc (22, 0, 9); // learn takes a CC on any channel while Omni
    ASSERT_TRUE (processor().getMidiBindings().find (target (ParamIDs::aquaMix)));
    EXPECT_TRUE (settingsItem (Ids::firstMidiChannel).ticked); // Omni

    // The item id's offset from firstMidiChannel is the channel number, and offset 0 is Omni.
    chooseSetting (Ids::firstMidiChannel + 3);
    EXPECT_EQ (processor().getMidiChannel(), 3);
    EXPECT_TRUE (settingsItem (Ids::firstMidiChannel + 3).ticked);
    EXPECT_FALSE (settingsItem (Ids::firstMidiChannel).ticked);
    // The parameter's range comes from the parameter table via the target's index, so the ends are
    // not hard-coded.
    const auto& range = kParameterTable[(size_t) target (ParamIDs::aquaMix).parameterIndex()].value;
    const float before = value (ParamIDs::aquaMix);
    // Asserted so that reaching the maximum below can only come from the channel-3 CC.
    ASSERT_NE (before, range.maximum);
    sendCc (22, 127, 1);
    EXPECT_EQ (value (ParamIDs::aquaMix), before);
    sendCc (22, 127, 3);
    EXPECT_EQ (value (ParamIDs::aquaMix), range.maximum);

    chooseSetting (Ids::firstMidiChannel);
    EXPECT_EQ (processor().getMidiChannel(), 0);
    sendCc (22, 0, 16);
    // Back on Omni, channel 16 is accepted and CC 0 drives the parameter to its minimum.
    EXPECT_EQ (value (ParamIDs::aquaMix), range.minimum);
}

// The bindings window lists every binding in the processor. It picks up changes only when
// refreshed, and it forgets a row through that row's button.
TEST_F (MidiSettingsWindow, TheBindingsWindowListsFollowsAndForgets)
{
    chooseSetting (Ids::midiBindings);
    auto* list = editor.getMidiBindingsList();
    ASSERT_NE (list, nullptr);
    // Either check passes, because isShowing also needs every parent to be shown.
    EXPECT_TRUE (list->isShowing() || list->isVisible());
    EXPECT_EQ (list->getNumRows(), 0);

    // Bound straight on the processor, so each mode appears without going through the menus.
    processor().bindMidiCc (7, target (ParamIDs::output));
    processor().bindMidiCc (64, target (ParamIDs::aquaOn), true);
    processor().bindMidiCc (80, MidiTarget::action (MidiAction::nextScene));
    processor().setMidiChannel (5);
    // Learn completes on the audio thread; the list hears of it on its next poll.
    chooseOn (editor.getPedalPanel (L::reverb).getModeButton (0), MidiLearnMenuIds::learn);
    // Channel 5 matches the channel just set, so the learn completes.
    sendCc (90, 0, 5);
    list->refreshList();

    // Each row is control, controller, channel and mode. All four show channel 5, including those
    // bound before setMidiChannel (5).
    const juce::StringArray expected { "Output|7|5|Follows the CC", "AquaPuss On|64|5|Toggle on each press", "Next scene|80|5|Each press",
                                       "Vidov Reverb Mode|90|5|Choice by value" };
    ASSERT_EQ (list->getNumRows(), expected.size());
    for (int i = 0; i < list->getNumRows(); ++i)
    {
        const auto& row = list->getRow (i);
        EXPECT_EQ (row.control + "|" + row.controller + "|" + row.channel + "|" + row.mode, expected[i]) << i;
    }

    // Calls the button's onClick directly to forget row 1.
    list->getForgetButton (1).onClick();
    EXPECT_FALSE (processor().getMidiBindings().find (target (ParamIDs::aquaOn)));
    list->refreshList(); // its next poll
    ASSERT_EQ (list->getNumRows(), 3);
    // The rows below the removed one move up.
    EXPECT_EQ (list->getRow (1).control, "Next scene");

    // Choosing the item again shows the same window.
    chooseSetting (Ids::midiBindings);
    // The same list object is reused, not a second window.
    EXPECT_EQ (editor.getMidiBindingsList(), list);
}

TEST_F (MidiSettingsWindow, WhatTheMenusMadeSurvivesASavedAndRestoredState)
{
    auto& stomp = editor.getPedalPanel (L::delay).getStompButton();
    chooseOn (stomp, MidiLearnMenuIds::learn);
    sendCc (64, 0);
    chooseOn (stomp, MidiLearnMenuIds::toggleOnPress);
    chooseSetting (learnId (MidiAction::tapTempo));
    sendCc (65, 0);
    // Set last, so the CCs above, sent on channel 1, were taken while Omni.
    chooseSetting (Ids::firstMidiChannel + 12);

    juce::MemoryBlock block;
    processor().getStateInformation (block);

    ProcessorHarness otherHarness { 48000.0, 128 };
    // The state is restored before the editor is built, so the new window reads it from the start.
    otherHarness.processor().setStateInformation (block.getData(), (int) block.getSize());
    RigforgeAudioProcessorEditor other { otherHarness.processor() };
    std::vector<SettingsMenuItem> otherMenu;
    other.showMenu = [&otherMenu] (const std::vector<SettingsMenuItem>& items, juce::Component&, std::function<void (int)>) { otherMenu = items; };

    auto& otherStomp = other.getPedalPanel (L::delay).getStompButton();
    // Sent to the hook alone, which is enough to open the menu.
    other.getMidiLearnMouseHook().mouseDown (mouseEvent (otherStomp, kRightButton));
    EXPECT_EQ (describe (otherMenu), "1 Learn MIDI CC | 2 Cancel MIDI Learn (grey) | 3 Forget MIDI CC 64 | 4 Toggle on each press [x]");

    other.showPreferencesDialog (other.getHeaderBar().getSettingsButton());
    ASSERT_NE (findMenuItem (otherMenu, forgetId (MidiAction::tapTempo)), nullptr);
    EXPECT_EQ (findMenuItem (otherMenu, forgetId (MidiAction::tapTempo))->text, "Forget Tap tempo (CC 65)");
    EXPECT_TRUE (findMenuItem (otherMenu, Ids::firstMidiChannel + 12)->ticked);

    other.handleSettingsMenuResult (Ids::midiBindings);
    ASSERT_NE (other.getMidiBindingsList(), nullptr);
    EXPECT_EQ (other.getMidiBindingsList()->getNumRows(), 2);
    // The channel column shows the restored channel.
    EXPECT_EQ (other.getMidiBindingsList()->getRow (0).channel, "12");
}
} // namespace
} // namespace rigforge::test

namespace rigforge::test
{
namespace
{
TEST (DisplayMidiBindingsWindow, OpensOnTheDesktopHidesWhenClosedAndComesBack)
{
    // Skipped without a display, because the window is placed on the desktop.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no X display: the window goes on the desktop (CTest runs this under xvfb-run)";
    ProcessorHarness harness;
    RigforgeAudioProcessorEditor editor { harness.processor() };
    editor.showMidiBindings();
    auto* list = editor.getMidiBindingsList();
    ASSERT_NE (list, nullptr);
    // The list sits inside a DocumentWindow, reached as its top-level component.
    auto* window = dynamic_cast<juce::DocumentWindow*> (list->getTopLevelComponent());
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getName(), "MIDI Bindings");

    // Closing only hides the window: the same list comes back when the window is shown again.
    window->closeButtonPressed();
    EXPECT_FALSE (window->isVisible());
    editor.showMidiBindings();
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (editor.getMidiBindingsList(), list);
}
} // namespace
} // namespace rigforge::test
