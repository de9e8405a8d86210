// The main window's behaviour on a real (isolated) processor: header knobs snapping to 0, the ring
// meters, the controls that follow the cabinet mode, the tuner overlay, the quick-start card and
// the pills and pedal switches writing their parameters.

#include <gtest/gtest.h>

#include "content/assets/UserManual.h"

#include "content/parameters/ParameterIds.h"
#include "engine/RigforgeAudioProcessor.h"
#include "support/UiTestSupport.h"
#include "ui/RigforgeAudioProcessorEditor.h"

namespace rigforge
{
namespace
{
using L = MainWindowLayout;

// Fixture members are built in declaration order, so the isolated processor exists before the tree
// reference and the editor that both point into it. The editor is destroyed first, before the
// processor it reads from.
class EditorTest : public ::testing::Test
{
protected:
    RigforgeAudioProcessor processor { ProcessorOptions::isolated() };
    juce::AudioProcessorValueTreeState& tree = processor.getParameterTree();
    RigforgeAudioProcessorEditor editor { processor };

    // Reads the raw value, which the tree keeps in natural units (dB, index, 0 or 1) rather than
    // normalised, so tests compare against those units directly.
    float value (const char* id) { return tree.getRawParameterValue (id)->load(); }

    // Stands in for host automation. The natural value is first mapped into the parameter's own
    // 0..1 range, then written with host notification, so the editor's listeners see it like any
    // outside change.
    void hostSets (const char* id, float natural)
    {
        auto* parameter = tree.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (natural));
    }

    // Cabinet mode is not a parameter but part of the rig state's assets, so it is written under
    // the lock that guards those assets. The tests call refresh afterwards to make the editor read
    // it.
    void setCabinetMode (int mode)
    {
        auto& state = processor.getRigState();
        const StateLock::ScopedLockType lock (state.stateLock);
        state.assets.cabMode = mode;
    }

    // The read-outs are only exposed as const, hence the cast. Values are stored in dBFS, and
    // refresh turns them into ring levels and tooltips.
    void setMeters (float inputDb, float outputDb)
    {
        // The audio thread's side of the read-outs, written here as the chain would.
        auto& readouts = const_cast<ChainReadouts&> (processor.getReadouts());
        readouts.inputMeterDb.store (inputDb);
        readouts.outputMeterDb.store (outputDb);
    }
};

// createEditor hands back a new editor the caller owns, so the unique_ptr deletes it. The cast
// proves it is the main window, and the size is fixed at 965 x 790.
TEST_F (EditorTest, CreateEditorReturnsTheMainWindow)
{
    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    ASSERT_NE (dynamic_cast<RigforgeAudioProcessorEditor*> (created.get()), nullptr);
    EXPECT_EQ (created->getWidth(), 965);
    EXPECT_EQ (created->getHeight(), 790);
}

// Each case first moves the knob away to 3.0, so the next setValue is a real change that notifies.
// The table pins the snap windows: input and output snap at ±0.2 dB but keep ±0.3, while the amp
// and cab trims snap at ±0.5 and keep ±0.6. Both the knob and its parameter must show the snapped
// value.
TEST_F (EditorTest, HeaderKnobsSnapToZeroInsideTheirWindow)
{
    struct Case { L::HeaderKnobIndex knob; const char* id; double turnedTo; double expected; };
    const Case cases[] = {
        { L::in, ParamIDs::input, 0.2, 0.0 },        { L::in, ParamIDs::input, 0.3, 0.3 },
        { L::out, ParamIDs::output, -0.2, 0.0 },     { L::out, ParamIDs::output, -0.3, -0.3 },
        { L::amp, ParamIDs::modelTrim, -0.5, 0.0 },  { L::amp, ParamIDs::modelTrim, -0.6, -0.6 },
        { L::cab, ParamIDs::cabTrim, 0.5, 0.0 },     { L::cab, ParamIDs::cabTrim, 0.6, 0.6 },
    };
    for (const auto& c : cases)
    {
        auto& knob = editor.getHeaderKnob (c.knob).getKnob();
        knob.setValue (3.0, juce::sendNotificationSync);
        knob.setValue (c.turnedTo, juce::sendNotificationSync);
        EXPECT_NEAR (knob.getValue(), c.expected, 1.0e-4) << c.id << " " << c.turnedTo;
        EXPECT_NEAR (value (c.id), c.expected, 1.0e-4) << c.id << " " << c.turnedTo;
    }
}

// Every header knob returns to 0 on double-click. The cab knob spans -18 to +12 dB yet puts 0 at
// the middle of its travel, where a linear range would put it at 18 / 30 = 0.6 of the length.
TEST_F (EditorTest, HeaderKnobsReturnToZeroOnDoubleClickAndCabIsCentredOnZero)
{
    for (int i = 0; i < 4; ++i)
    {
        auto& knob = editor.getHeaderKnob ((L::HeaderKnobIndex) i).getKnob();
        EXPECT_TRUE (knob.isDoubleClickReturnEnabled()) << i;
        EXPECT_EQ (knob.getDoubleClickReturnValue(), 0.0) << i;
    }
    auto& cab = editor.getHeaderKnob (L::cab).getKnob();
    EXPECT_EQ (cab.getMinimum(), -18.0);
    EXPECT_EQ (cab.getMaximum(), 12.0);
    EXPECT_NEAR (cab.valueToProportionOfLength (0.0), 0.5, 1.0e-6);
}

TEST_F (EditorTest, AltClickAndDoubleClickReturnAHeaderKnobToZero)
{
    auto& knob = editor.getHeaderKnob (L::out).getKnob();
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    // Builds a synthetic mouse event at the knob's centre with the given modifiers. This lets
    // mouseDown, mouseUp and mouseDoubleClick be called straight on the knob without a display or
    // real input.
    const auto press = [&knob, centre] (juce::ModifierKeys mods) {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &knob, &knob, now, centre, now, 1, false);
    };

    knob.setValue (4.0, juce::sendNotificationSync);
    // An Alt-held press and release returns the knob from 4 dB to 0. The release carries no button
    // flag, as a real release would.
    knob.mouseDown (press (juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier)));
    knob.mouseUp (press (juce::ModifierKeys (juce::ModifierKeys::altModifier)));
    // 0 dB as the float parameter stores it.
    EXPECT_NEAR (knob.getValue(), 0.0, 1.0e-4);
    EXPECT_NEAR (value (ParamIDs::output), 0.0f, 1.0e-4f);

    knob.setValue (-5.0, juce::sendNotificationSync);
    // A plain double-click does the same from -5 dB, through the return value checked in the
    // previous test.
    knob.mouseDoubleClick (press (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    // 0 dB as the float parameter stores it.
    EXPECT_NEAR (knob.getValue(), 0.0, 1.0e-4);
    EXPECT_NEAR (value (ParamIDs::output), 0.0f, 1.0e-4f);
}

// Host writes reach the labels only after refresh. Labels use a sign and one decimal, so 1.5 reads
// +1.5 dB and the untouched AMP trim reads 0.0 dB with no sign.
TEST_F (EditorTest, ValueLabelsShowTheKnobsInDecibels)
{
    hostSets (ParamIDs::input, 1.5f);
    hostSets (ParamIDs::output, -3.0f);
    editor.refresh();
    EXPECT_EQ (editor.getHeaderKnob (L::in).getValueLabel().getText(), "+1.5 dB");
    EXPECT_EQ (editor.getHeaderKnob (L::out).getValueLabel().getText(), "-3.0 dB");
    EXPECT_EQ (editor.getHeaderKnob (L::amp).getValueLabel().getText(), "0.0 dB");
}

TEST_F (EditorTest, RingMetersAndTooltipsFollowTheMeters)
{
    // Ring levels map dBFS linearly from -42 to +6, then raise that proportion to the power 0.82.
    // So -18 gives (-18 + 42) / 48 = 0.5 and then 0.5^0.82, while -42 gives 0.
    setMeters (-18.0f, -42.0f);
    editor.refresh();
    auto& in = editor.getHeaderKnob (L::in).getKnob();
    auto& out = editor.getHeaderKnob (L::out).getKnob();
    EXPECT_NEAR (in.getRingLevel(), std::pow (0.5f, 0.82f), 1.0e-5f);
    EXPECT_FLOAT_EQ (out.getRingLevel(), 0.0f);
    EXPECT_EQ (in.getRingColour().getARGB(), 0xff76d692u);
    EXPECT_EQ (in.getTooltip(), "Input level: -18.0 dBFS");
    EXPECT_EQ (out.getTooltip(), "Output level: -42.0 dBFS");

    // +6 dBFS reaches the top of the span and gives exactly 1. -6.26 gives (-6.26 + 42) / 48 =
    // 35.74 / 48 before the curve, and its tooltip rounds to one decimal as -6.3.
    setMeters (6.0f, -6.26f);
    editor.refresh();
    EXPECT_FLOAT_EQ (in.getRingLevel(), 1.0f);
    EXPECT_NEAR (out.getRingLevel(), std::pow (35.74f / 48.0f, 0.82f), 1.0e-5f);
    EXPECT_EQ (out.getTooltip(), "Output level: -6.3 dBFS");
    // AMP and CAB have no meter.
    EXPECT_FLOAT_EQ (editor.getHeaderKnob (L::amp).getKnob().getRingLevel(), 0.0f);
}

// Mode 0 disables the CAB knob and the IR voice controls, mode 1 enables both, and mode 2 enables
// only the CAB knob. Each disabled part, including the knob's name and value labels and all four
// voice pills, is drawn at alpha 0.4.
TEST_F (EditorTest, CabinetModeEnablesCabKnobAndIrVoice)
{
    struct Case { int mode; bool cab; bool irVoice; };
    for (const auto c : { Case { 0, false, false }, Case { 1, true, true }, Case { 2, true, false } })
    {
        setCabinetMode (c.mode);
        editor.refresh();
        auto& cab = editor.getHeaderKnob (L::cab);
        for (auto* component : { (juce::Component*) &cab.getKnob(), (juce::Component*) &cab.getNameLabel(),
                                 (juce::Component*) &cab.getValueLabel() })
        {
            EXPECT_EQ (component->isEnabled(), c.cab) << c.mode;
            EXPECT_FLOAT_EQ (component->getAlpha(), c.cab ? 1.0f : 0.4f) << c.mode;
        }
        auto& voicing = editor.getVoicingControls();
        EXPECT_EQ (voicing.getIrVoiceLabel().isEnabled(), c.irVoice) << c.mode;
        EXPECT_FLOAT_EQ (voicing.getIrVoiceLabel().getAlpha(), c.irVoice ? 1.0f : 0.4f) << c.mode;
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (voicing.getVoicePill (i).isEnabled(), c.irVoice) << c.mode << " pill " << i;
            EXPECT_FLOAT_EQ (voicing.getVoicePill (i).getAlpha(), c.irVoice ? 1.0f : 0.4f) << c.mode;
        }
        // The other header knobs never fade.
        EXPECT_TRUE (editor.getHeaderKnob (L::amp).getKnob().isEnabled());
    }
}

// The editor polls on a 125 ms timer, and calling refresh directly stands in for that one tick.
// The shown overlay is 500 x 300, centred in the 965 x 790 window: (965 - 500) / 2 = 232.5, giving
// 232, and (790 - 300) / 2 = 245.
TEST_F (EditorTest, TunerOverlayFollowsAHostChangeWithinOneTick)
{
    EXPECT_TRUE (editor.isTimerRunning());
    EXPECT_EQ (editor.getTimerInterval(), 125);
    EXPECT_FALSE (editor.getTunerDisplay().isVisible());

    hostSets (ParamIDs::tunerOn, 1.0f);
    editor.refresh();
    EXPECT_TRUE (editor.isTunerOverlayShown());
    EXPECT_TRUE (editor.getTunerDisplay().isVisible());
    EXPECT_EQ (editor.getTunerDisplay().getBounds(), juce::Rectangle<int> (232, 245, 500, 300));
    // In front of every control (the tooltip window aside).
    const int overlayIndex = editor.getIndexOfChildComponent (&editor.getTunerDisplay());
    // A child with a higher index is drawn in front, so every child except a TooltipWindow must
    // sit at or below the overlay's index.
    for (int i = 0; i < editor.getNumChildComponents(); ++i)
    {
        if (dynamic_cast<juce::TooltipWindow*> (editor.getChildComponent (i)) == nullptr)
        {
            EXPECT_LE (i, overlayIndex) << editor.getChildComponent (i)->getName();
        }
    }

    hostSets (ParamIDs::tunerOn, 0.0f);
    editor.refresh();
    EXPECT_FALSE (editor.isTunerOverlayShown());
    EXPECT_FALSE (editor.getTunerDisplay().isVisible());
    // Once hidden, the overlay also gives up its bounds, leaving an empty rectangle.
    EXPECT_TRUE (editor.getTunerDisplay().getBounds().isEmpty());
}

// The tuner pill is checked from an off start. The stereo and phones pills are compared as
// before-and-after booleans, since their start values are not fixed here.
TEST_F (EditorTest, BottomAndVoicingPillsWriteTheirParameters)
{
    editor.getTunerPill().onClick();
    EXPECT_EQ (value (ParamIDs::tunerOn), 1.0f);
    editor.getTunerPill().onClick();
    EXPECT_EQ (value (ParamIDs::tunerOn), 0.0f);

    const float stereoBefore = value (ParamIDs::biampOn);
    editor.getStereoPill().onClick();
    EXPECT_NE (value (ParamIDs::biampOn) > 0.5f, stereoBefore > 0.5f);
    const float phonesBefore = value (ParamIDs::hpMode);
    editor.getPhonesPill().onClick();
    EXPECT_NE (value (ParamIDs::hpMode) > 0.5f, phonesBefore > 0.5f);

    auto& voicing = editor.getVoicingControls();
    // The voice pills act as a radio group writing cabVoice as 0 to 3. The order 3, 1, 2, 0 makes
    // each click a change, and after each click only the clicked pill reads on.
    for (int voice : { 3, 1, 2, 0 })
    {
        voicing.getVoicePill (voice).onClick();
        EXPECT_EQ (juce::roundToInt (value (ParamIDs::cabVoice)), voice);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (voicing.getVoicePill (i).state(), i == voice) << voice;
    }

    // hostSets fixes deep at 0 and bright at 1 first, so each click's toggle has a known result.
    hostSets (ParamIDs::deep, 0.0f);
    voicing.getDeepPill().onClick();
    EXPECT_EQ (value (ParamIDs::deep), 1.0f);
    voicing.getDeepPill().onClick();
    EXPECT_EQ (value (ParamIDs::deep), 0.0f);
    hostSets (ParamIDs::bright, 1.0f);
    voicing.getBrightPill().onClick();
    EXPECT_EQ (value (ParamIDs::bright), 0.0f);
}

// The delay panel's stomp switch acts on mouseUp alone and writes aquaOn. Two clicks return it to
// where it began, whatever that was.
TEST_F (EditorTest, PedalStompSwitchTogglesItsParameterThroughTheWindow)
{
    auto& panel = editor.getPedalPanel (L::delay);
    auto& stomp = panel.getStompButton();
    const bool before = value (ParamIDs::aquaOn) > 0.5f;
    const auto centre = stomp.getLocalBounds().getCentre().toFloat();
    stomp.mouseUp (test::clickEvent (stomp, centre));
    EXPECT_NE (value (ParamIDs::aquaOn) > 0.5f, before);
    stomp.mouseUp (test::clickEvent (stomp, centre));
    EXPECT_EQ (value (ParamIDs::aquaOn) > 0.5f, before);
}

// The tremolo and reverb panels both centre their first knob at y 88. The ASSERT ends the test
// before reading a knob that is not there.
TEST_F (EditorTest, TremverbPanelsCentreTheirKnobsAt88)
{
    for (auto index : { L::trem, L::reverb })
    {
        auto& panel = editor.getPedalPanel (index);
        ASSERT_GT (panel.getNumKnobs(), 0);
        EXPECT_EQ (panel.getKnob (0).getBounds().getCentreY(), 88);
    }
}

// Uses its own processor instead of the fixture, because it needs two editors in turn on one
// processor. The first lives in an inner block so it is gone before the second is built, and
// showAtLaunch reads the setting under the state lock.
TEST (EditorQuickStart, StartsAsTheSettingSaysAndClosingClearsIt)
{
    RigforgeAudioProcessor processor { ProcessorOptions::isolated() };
    auto showAtLaunch = [&processor] {
        const StateLock::ScopedLockType lock (processor.getRigState().stateLock);
        return processor.getRigState().settings.showQuickStartOnLaunch;
    };
    {
        RigforgeAudioProcessorEditor editor { processor };
        ASSERT_TRUE (showAtLaunch());
        EXPECT_TRUE (editor.isQuickStartShown());
        EXPECT_TRUE (editor.getQuickStartCard().isVisible());
        const auto& lines = editor.getQuickStartBody().lines();
        // The body has five lines; only the first, second and last are compared.
        ASSERT_EQ (lines.size(), 5);
        // The dash, the apostrophe and the cog are single characters, not their UTF-8 bytes.
        EXPECT_EQ (lines[0], juce::String (L"1. Plug in and start playing \u2014 it\u2019s ready to go."));
        EXPECT_EQ (lines[1], "2. Choose a Scene from the dropdown to explore.");
        EXPECT_EQ (lines[4], juce::String (L"Tip: Use the \u2699 cog to revisit this guide."));
        EXPECT_EQ (editor.getQuickStartClose().getLabel(), juce::String (L"\u00d7"));
        EXPECT_EQ (editor.getQuickStartTitle().getText(), "Quick Start");

        // Hiding the card through setQuickStartVisible with a false second argument leaves the
        // launch setting set. Only the close button below clears it.
        editor.setQuickStartVisible (false, false);
        EXPECT_TRUE (showAtLaunch());
        editor.setQuickStartVisible (true, false);

        editor.getQuickStartClose().onClick();
        EXPECT_FALSE (editor.isQuickStartShown());
        for (auto* part : { (juce::Component*) &editor.getQuickStartCard(), (juce::Component*) &editor.getQuickStartBody(),
                            (juce::Component*) &editor.getQuickStartTitle(), (juce::Component*) &editor.getManualButton(),
                            (juce::Component*) &editor.getOpenSettingsButton(), (juce::Component*) &editor.getQuickStartClose() })
            EXPECT_FALSE (part->isVisible());
        EXPECT_FALSE (showAtLaunch());
    }
    // The second editor reads the cleared setting and opens without the card.
    RigforgeAudioProcessorEditor second { processor };
    EXPECT_FALSE (second.isQuickStartShown());
    EXPECT_FALSE (second.getQuickStartCard().isVisible());
}

// onShowPreferences receives the component to anchor the settings to. The quick-start Open
// Settings button and the header cog both pass the cog itself.
TEST_F (EditorTest, OpenSettingsAndTheCogCallTheSettingsHookAtTheCog)
{
    juce::Component* anchor = nullptr;
    editor.onShowPreferences = [&anchor] (juce::Component& c) { anchor = &c; };
    editor.getOpenSettingsButton().onClick();
    EXPECT_EQ (anchor, &editor.getHeaderBar().getSettingsButton());
    anchor = nullptr;
    editor.getHeaderBar().getSettingsButton().onClick();
    EXPECT_EQ (anchor, &editor.getHeaderBar().getSettingsButton());
}

// findManualFile, launchUrl and showMessage are hooks the test replaces, so no browser or dialog
// opens. The manual is pointed at a path under the temp directory that must not exist.
TEST_F (EditorTest, AMissingManualIsReportedAsNotInstalledWithWhereItWasLookedFor)
{
    const auto missing = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no-such-manual").getChildFile ("index.html");
    ASSERT_FALSE (missing.exists());
    editor.findManualFile = [missing] { return missing; };
    int launches = 0;
    editor.launchUrl = [&launches] (const juce::URL&) { ++launches; return true; };
    juce::StringArray titles, texts;
    editor.showMessage = [&] (juce::MessageBoxIconType, const juce::String& title, const juce::String& text) {
        titles.add (title);
        texts.add (text);
    };

    editor.getManualButton().onClick();
    // A missing file is reported instead of launched: no launch, and exactly one message.
    EXPECT_EQ (launches, 0);
    ASSERT_EQ (texts.size(), 1);
    EXPECT_EQ (titles[0], "Couldn't Open User Manual");
    EXPECT_TRUE (texts[0].startsWith ("The user manual is not installed.")) << texts[0];
    // Where it was looked for, as plain paths: no address to a file that is not there.
    for (const auto& place : userManualCandidates())
        EXPECT_TRUE (texts[0].contains (place.getFullPathName())) << texts[0];
    EXPECT_FALSE (texts[0].containsIgnoreCase ("file:")) << texts[0];
    EXPECT_FALSE (texts[0].contains ("Please visit")) << texts[0];
    // The card stays: the guide was not read.
    EXPECT_TRUE (editor.isQuickStartShown());
}

// Here the file exists but the launch hook fails. The message then gives the file's URL for the
// user to open by hand, and the card stays up.
TEST_F (EditorTest, AManualTheBrowserCannotOpenIsOfferedAsItsAddress)
{
    juce::TemporaryFile page (".html");
    ASSERT_TRUE (page.getFile().create());
    editor.findManualFile = [&page] { return page.getFile(); };
    editor.launchUrl = [] (const juce::URL&) { return false; };
    juce::StringArray texts;
    editor.showMessage = [&] (juce::MessageBoxIconType, const juce::String&, const juce::String& text) { texts.add (text); };

    editor.getManualButton().onClick();
    ASSERT_EQ (texts.size(), 1);
    EXPECT_EQ (texts[0], "Please visit " + juce::URL (page.getFile()).toString (false) + " in your browser.");
    EXPECT_TRUE (editor.isQuickStartShown());
}

// On a successful launch the hook receives a local-file URL to the found page. The launch setting
// is then cleared and the card hidden, and the setting is read under the state lock.
TEST_F (EditorTest, ManualOpensTheBundledGuideAsAFileAddress)
{
    juce::TemporaryFile page (".html");
    ASSERT_TRUE (page.getFile().create());
    editor.findManualFile = [&page] { return page.getFile(); };
    juce::URL opened;
    editor.launchUrl = [&opened] (const juce::URL& url) { opened = url; return true; };
    ASSERT_TRUE (editor.isQuickStartShown());
    editor.getManualButton().onClick();
    EXPECT_TRUE (opened.isLocalFile());
    EXPECT_EQ (opened.getLocalFile(), page.getFile());
    // Opening the guide counts as having read the card.
    const StateLock::ScopedLockType lock (processor.getRigState().stateLock);
    EXPECT_FALSE (processor.getRigState().settings.showQuickStartOnLaunch);
    EXPECT_FALSE (editor.isQuickStartShown());
}
} // namespace
} // namespace rigforge
