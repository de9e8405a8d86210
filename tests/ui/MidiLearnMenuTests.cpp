// MIDI learn in the window: every control carries the target it drives, a right-click opens the
// one MIDI menu on it (and does nothing else to the control), and the items chosen there learn,
// forget and set the toggle mode, with the CCs arriving through processBlock as a controller's do.

#include <gtest/gtest.h>

#include "ui/MidiWindowTestSupport.h"

namespace rigforge::test
{
namespace
{
using L = MainWindowLayout;

// Builds the menu from a MidiLearnMenuState alone, with no window. The state's fields are, in
// order, the target, whether it is learning, its bound controller and its toggle flag. Each
// expected string uses describe's format: the id, the text, " [x]" when ticked and " (grey)" when
// disabled, joined by " | ". Knobs get three items, while switches and choices also get "Toggle on
// each press". Controller 0 in the last case is a real binding, unlike std::nullopt, so Forget is
// enabled and reads "MIDI CC 0".
TEST (MidiLearnMenuModel, ItemsFollowTheTargetsBindingAndLearn)
{
    const struct
    {
        const char* what;
        MidiLearnMenuState state;
        const char* expected;
    } cases[] = {
        { "unbound knob", { target (ParamIDs::klonGain), false, std::nullopt, false },
          "1 Learn MIDI CC | 2 Cancel MIDI Learn (grey) | 3 Forget MIDI CC (grey)" },
        { "knob learning", { target (ParamIDs::klonGain), true, std::nullopt, false },
          "1 Learn MIDI CC [x] | 2 Cancel MIDI Learn | 3 Forget MIDI CC (grey)" },
        { "bound knob", { target (ParamIDs::output), false, 7, false },
          "1 Learn MIDI CC | 2 Cancel MIDI Learn (grey) | 3 Forget MIDI CC 7" },
        { "unbound switch", { target (ParamIDs::aquaOn), false, std::nullopt, false },
          "1 Learn MIDI CC | 2 Cancel MIDI Learn (grey) | 3 Forget MIDI CC (grey) | 4 Toggle on each press (grey)" },
        { "bound switch that toggles", { target (ParamIDs::aquaOn), false, 20, true },
          "1 Learn MIDI CC | 2 Cancel MIDI Learn (grey) | 3 Forget MIDI CC 20 | 4 Toggle on each press [x]" },
        { "bound choice", { target (ParamIDs::scenePreset), false, 0, false },
          "1 Learn MIDI CC | 2 Cancel MIDI Learn (grey) | 3 Forget MIDI CC 0 | 4 Toggle on each press" },
    };
    // Streaming c.what names the failing case, since all cases run in one test.
    for (const auto& c : cases)
        EXPECT_EQ (describe (buildMidiLearnMenuItems (c.state)), c.expected) << c.what;
}

// Every control in the table must anchor the captured menu on itself and resolve to the listed
// parameter's target. Its menu must have four items only when the target takes the toggle mode,
// and three otherwise.
TEST_F (MidiLearnWindow, EveryControlCarriesTheTargetItDrives)
{
    auto& eq = editor.getEqPanel();
    auto& voicing = editor.getVoicingControls();
    auto& delay = editor.getPedalPanel (L::delay);
    auto& reverb = editor.getPedalPanel (L::reverb);
    const struct
    {
        // A plain Component pointer lets knobs, faders, buttons, pills, boxes and the tile share
        // one table.
        juce::Component* control;
        const char* id;
    } cases[] = {
        { &editor.getHeaderKnob (L::amp).getKnob(), ParamIDs::modelTrim },
        { &editor.getHeaderKnob (L::cab).getKnob(), ParamIDs::cabTrim },
        { &editor.getHeaderKnob (L::in).getKnob(), ParamIDs::input },
        { &editor.getHeaderKnob (L::out).getKnob(), ParamIDs::output },
        { &delay.getStompButton(), ParamIDs::aquaOn },
        { &delay.getKnob (0), ParamIDs::aquaDelay },
        { &delay.getKnob (2), ParamIDs::aquaMix },
        { &reverb.getKnob (1), ParamIDs::reverbMix },
        { &reverb.getModeButton (2), ParamIDs::reverbMode },
        { &editor.getPedalPanel (L::comp).getStompButton(), ParamIDs::compOn },
        { &eq.getFader (0), ParamIDs::eqLow },
        { &eq.getFader (4), ParamIDs::eqMaster },
        { &eq.getEqPill(), ParamIDs::eqOn },
        { &eq.getPresetBox(), ParamIDs::eqPreset },
        { &eq.getPositionBox(), ParamIDs::eqPosition },
        { &voicing.getVoicePill (2), ParamIDs::cabVoice },
        { &voicing.getVoicingKnob(), ParamIDs::bloom },
        { &voicing.getDeepPill(), ParamIDs::deep },
        { &voicing.getBrightPill(), ParamIDs::bright },
        { &editor.getTunerPill(), ParamIDs::tunerOn },
        { &editor.getStereoPill(), ParamIDs::biampOn },
        { &editor.getPhonesPill(), ParamIDs::hpMode },
        { &editor.getDriveOrderTile(), ParamIDs::driveOrder },
        { &editor.getScenePanel().getSelector(), ParamIDs::scenePreset },
    };
    for (const auto& c : cases)
    {
        rightClick (*c.control);
        // rightClick resets anchor to nullptr first, so the previous case's anchor cannot make
        // this pass.
        EXPECT_EQ (anchor, c.control) << c.id;
        EXPECT_EQ (findMidiTarget (c.control), target (c.id)) << c.id;
        // The unsigned literals match menu.size()'s type.
        EXPECT_EQ (menu.size(), targetTakesToggleMode (target (c.id)) ? 4u : 3u) << c.id;
    }

    // A click on a part of a control (the scene box's text) is a click on the control.
    auto& selector = editor.getScenePanel().getSelector();
    // Asserted so that getChildComponent (0) is never asked of a box with no children.
    ASSERT_GT (selector.getNumChildComponents(), 0);
    // findMidiTarget is called on the child itself, not through a click, so this checks the lookup
    // alone.
    EXPECT_EQ (findMidiTarget (selector.getChildComponent (0)), target (ParamIDs::scenePreset));
    // What is not a control opens nothing.
    rightClick (editor.getScenePanel().getTitle());
    // rightClick cleared menu and anchor, so empty and null here mean the hook opened nothing for
    // the title.
    EXPECT_TRUE (menu.empty());
    EXPECT_EQ (anchor, nullptr);
}

// Each control gets a right-button press, release and double-click. Afterwards the stomp, mode
// button and tile must hold their parameter values, and the fader and knob must keep the
// off-default positions set first.
TEST_F (MidiLearnWindow, ARightClickLeavesTheControlAlone)
{
    auto& stomp = editor.getPedalPanel (L::delay).getStompButton();
    auto& fader = editor.getEqPanel().getFader (1);
    auto& knob = editor.getHeaderKnob (L::out).getKnob();
    auto& tile = editor.getDriveOrderTile();
    auto& mode = editor.getPedalPanel (L::reverb).getModeButton (2);
    const float stompBefore = value (ParamIDs::aquaOn);
    const float modeBefore = value (ParamIDs::reverbMode);
    const float orderBefore = value (ParamIDs::driveOrder);
    // 3.0 and -5.0 are away from both a click point and a reset value, so a jump or a reset would
    // show below.
    fader.setValue (3.0, juce::sendNotificationSync);
    knob.setValue (-5.0, juce::sendNotificationSync);

    for (auto* control : std::initializer_list<juce::Component*> { &stomp, &fader, &knob, &tile, &mode })
    {
        rightClick (*control);
        // clicks = 2 with the right button is the double-click that the knob must ignore.
        control->mouseDoubleClick (mouseEvent (*control, kRightButton, 2));
        // Each control must have opened the MIDI menu, so a control that ignored the right button
        // altogether cannot pass.
        ASSERT_FALSE (menu.empty());
    }
    EXPECT_EQ (value (ParamIDs::aquaOn), stompBefore);
    EXPECT_EQ (value (ParamIDs::reverbMode), modeBefore);
    // The drive-order tile's centre is between its options: right-click the one not chosen.
    const auto other = (juce::roundToInt (orderBefore) == 0 ? tile.getOptions().klonFirst : tile.getOptions().bbFirst).getCentre().toFloat();
    // Sent straight to the tile at that point, bypassing the hook, so only the tile's own handling
    // of the right button is tested.
    tile.mouseDown (mouseEventAt (tile, other, kRightButton));
    tile.mouseUp (mouseEventAt (tile, other, kRightButton));
    EXPECT_EQ (value (ParamIDs::driveOrder), orderBefore);
    EXPECT_NEAR (fader.getValue(), 3.0, 1.0e-3); // a fader would jump to the click
    EXPECT_NEAR (knob.getValue(), -5.0, 1.0e-3); // a double-click would reset it

    // The left button works as before: a click flips the footswitch, a double-click resets.
    stomp.mouseUp (mouseEvent (stomp, {}));
    // The release carries no button flags and still flips the footswitch, so this release counts
    // as a left click.
    EXPECT_NE (value (ParamIDs::aquaOn), stompBefore);
    knob.mouseDoubleClick (mouseEvent (knob, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));
    // A left double-click resets the knob from -5.0 back to 0.0.
    EXPECT_NEAR (knob.getValue(), 0.0, 1.0e-4);
    // And a left press opens no MIDI menu.
    menu.clear();
    // menu was cleared just before, since it still held the last right-click's items. The hook
    // alone gets the left press.
    editor.getMidiLearnMouseHook().mouseDown (mouseEvent (knob, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_TRUE (menu.empty());
}

// A learn is armed from the knob's menu, bound by the next CC, and then driven by that CC until
// Forget removes the binding.
TEST_F (MidiLearnWindow, LearnBindsTheNextCcAndForgetUnbinds)
{
    auto& knob = editor.getPedalPanel (L::goldDrive).getKnob (0); // GAIN
    // chooseOn asserts the item exists and is enabled before calling the captured callback.
    chooseOn (knob, MidiLearnMenuIds::learn);
    // The learn target is set on the processor at once, before any MIDI arrives.
    EXPECT_EQ (processor().getMidiLearnTarget(), target (ParamIDs::klonGain));
    rightClick (knob);
    EXPECT_TRUE (item (MidiLearnMenuIds::learn)->ticked);
    EXPECT_TRUE (item (MidiLearnMenuIds::cancelLearn)->enabled);

    sendCc (20, 0); // caught by learn: binds, and does not also turn the knob
    // Asserted so the -> below never dereferences a failed find.
    ASSERT_TRUE (processor().getMidiBindings().find (target (ParamIDs::klonGain)));
    EXPECT_EQ (processor().getMidiBindings().find (target (ParamIDs::klonGain))->controller, 20);
    rightClick (knob);
    EXPECT_EQ (item (MidiLearnMenuIds::forget)->text, "Forget MIDI CC 20");
    EXPECT_FALSE (item (MidiLearnMenuIds::cancelLearn)->enabled);

    // Once bound, 127 drives the parameter to 1.0 and 0 drives it to 0.0.
    sendCc (20, 127);
    EXPECT_EQ (value (ParamIDs::klonGain), 1.0f);
    sendCc (20, 0);
    EXPECT_EQ (value (ParamIDs::klonGain), 0.0f);

    chooseOn (knob, MidiLearnMenuIds::forget);
    EXPECT_FALSE (processor().getMidiBindings().find (target (ParamIDs::klonGain)));
    // With the binding gone, 127 leaves the 0.0 that the last bound CC set.
    sendCc (20, 127);
    EXPECT_EQ (value (ParamIDs::klonGain), 0.0f);
    rightClick (knob);
    EXPECT_FALSE (item (MidiLearnMenuIds::forget)->enabled);
}

// Cancel stops the learn it was opened for, and a menu's stale answer cannot cancel a learn
// started later on another control.
TEST_F (MidiLearnWindow, CancelStopsOnlyThisControlsLearn)
{
    auto& gain = editor.getPedalPanel (L::bb).getKnob (0);
    auto& tone = editor.getPedalPanel (L::bb).getKnob (1);
    chooseOn (gain, MidiLearnMenuIds::learn);
    chooseOn (gain, MidiLearnMenuIds::cancelLearn);
    EXPECT_FALSE (processor().getMidiLearnTarget());
    // Any CC after the cancel must bind nothing.
    sendCc (21, 64);
    EXPECT_TRUE (processor().getMidiBindings().isEmpty());

    // Cancel from a menu left open on another control does not stop this one's learn.
    rightClick (gain);
    // Copies gain's callback before tone's menu replaces choose.
    auto staleChoice = choose;
    chooseOn (tone, MidiLearnMenuIds::learn);
    staleChoice (MidiLearnMenuIds::cancelLearn);
    // The stale Cancel from gain's menu left tone's learn running.
    EXPECT_EQ (processor().getMidiLearnTarget(), target (ParamIDs::bbTone));
}

// In the default mode a bound footswitch follows the CC value. In toggle mode only presses flip
// it.
TEST_F (MidiLearnWindow, ToggleOnEachPressFlipsTheFootswitchOnEachPress)
{
    auto& stomp = editor.getPedalPanel (L::boost).getStompButton();
    chooseOn (stomp, MidiLearnMenuIds::learn);
    // Value 0 completes the learn, which does not also move the switch.
    sendCc (64, 0);
    // Set directly so the sequence starts from a known off.
    processor().setParameterValue (ParamIDs::katanaOn, 0.0f);

    // Following the value: on at 64 and above.
    sendCc (64, 127);
    EXPECT_EQ (value (ParamIDs::katanaOn), 1.0f);
    sendCc (64, 0);
    EXPECT_EQ (value (ParamIDs::katanaOn), 0.0f);

    chooseOn (stomp, MidiLearnMenuIds::toggleOnPress);
    EXPECT_TRUE (processor().getMidiBindings().find (target (ParamIDs::katanaOn))->togglesOnPress);
    rightClick (stomp);
    EXPECT_TRUE (item (MidiLearnMenuIds::toggleOnPress)->ticked);
    const struct
    {
        int value;
        float expected;
    } presses[] = { { 127, 1.0f }, { 0, 1.0f }, { 127, 0.0f }, { 0, 0.0f }, { 127, 1.0f } };
    for (const auto& p : presses)
    {
        sendCc (64, p.value);
        EXPECT_EQ (value (ParamIDs::katanaOn), p.expected) << p.value;
    }

    // Choosing the item a second time clears the flag.
    chooseOn (stomp, MidiLearnMenuIds::toggleOnPress);
    EXPECT_FALSE (processor().getMidiBindings().find (target (ParamIDs::katanaOn))->togglesOnPress);
}

TEST_F (MidiLearnWindow, TheMenuKeepsNoStaleTargetWhenTheWindowCloses)
{
    // The menu's answer after the window is gone does nothing (and does not crash).
    test::ProcessorHarness other;
    auto window = std::make_unique<RigforgeAudioProcessorEditor> (other.processor());
    std::function<void (int)> late;
    // Captures the menu's answer callback without showing a menu.
    window->showMenu = [&late] (const std::vector<SettingsMenuItem>&, juce::Component&, std::function<void (int)> c) { late = std::move (c); };
    window->showMidiLearnMenu (target (ParamIDs::tunerOn), window->getTunerPill());
    window.reset();
    // Asserted so that calling late below cannot throw on an empty std::function.
    ASSERT_TRUE (late);
    late (MidiLearnMenuIds::learn);
    // No learn was armed, so the callback did nothing once its window was gone.
    EXPECT_FALSE (other.processor().getMidiLearnTarget());
}
} // namespace
} // namespace rigforge::test
