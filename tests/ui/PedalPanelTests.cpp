// A pedal panel bound to a real (isolated) processor: footswitch, knobs and mode buttons write
// and follow their parameters.

#include <gtest/gtest.h>

#include "content/parameters/ParameterIds.h"
#include "engine/RigforgeAudioProcessor.h"
#include "support/UiTestSupport.h"
#include "ui/PedalAccents.h"
#include "ui/PedalPanel.h"

namespace rigforge
{
namespace
{
// Drives PedalPanel instances built on an isolated processor's parameter tree and checks both
// directions of binding. Clicks and knob moves write parameters, and host-side writes show up once
// the panel's and the stomp button's timerCallback have run. The fixture owns the processor and
// its tree. It reads raw parameter values with value() and writes them in natural units with
// hostSets(). It also builds a three-knob COMP panel without modes and a two-knob TREM panel with
// a mode parameter, each at fixed bounds. The tests call timerCallback by hand instead of waiting
// for a running timer.
const juce::Colour kTremRed { 0xffe31837 };

class PedalPanelTest : public ::testing::Test
{
protected:
    // Declared before tree, so it is constructed first; the tree reference is initialised from it.
    RigforgeAudioProcessor processor { ProcessorOptions::isolated() };
    juce::AudioProcessorValueTreeState& tree = processor.getParameterTree();

    // Returns the value in the parameter's own range rather than 0..1, so the TREM mode reads back
    // as 0, 1 or 2.
    float value (const char* id) { return tree.getRawParameterValue (id)->load(); }

    /** Changes a parameter the way a host does: no gesture, straight to the parameter. */
    void hostSets (const char* id, float natural)
    {
        auto* parameter = tree.getParameter (id);
        // convertTo0to1 maps the natural value into the normalised range that
        // setValueNotifyingHost takes; for a three-choice mode, 1.0 becomes 0.5.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (natural));
    }

    std::unique_ptr<PedalPanel> makeComp()
    {
        // An empty mode ID with no values or names gives a panel without mode buttons.
        auto panel = std::make_unique<PedalPanel> (
            processor, tree, "COMP", ParamIDs::compOn, pedalAccentColour (ParamIDs::compOn),
            std::vector<KnobDef> { { ParamIDs::compSustain, "SUSTAIN" }, { ParamIDs::compBlend, "BLEND" }, { ParamIDs::compLevel, "LEVEL" } },
            juce::String(), false, juce::Colours::transparentBlack, std::vector<int>(), juce::StringArray());
        // 222 x 182 is the COMP size worked through in the layout tests.
        panel->setBounds (0, 0, 222, 182);
        return panel;
    }

    std::unique_ptr<PedalPanel> makeTrem (std::vector<int> values = {}, juce::StringArray names = {})
    {
        // Given no values or names, the panel makes one button per choice with values 0, 1, 2 and
        // the choice texts, as the mode test below checks.
        auto panel = std::make_unique<PedalPanel> (
            processor, tree, "TREM", ParamIDs::tremOn, pedalAccentColour (ParamIDs::tremOn),
            std::vector<KnobDef> { { ParamIDs::tremRate, "RATE" }, { ParamIDs::tremIntensity, "DEPTH" } },
            ParamIDs::tremMode, true, kTremRed, std::move (values), std::move (names));
        // 219 x 154 is the "trem" layout case, so the child bounds checked at the end match those
        // hand-worked rectangles.
        panel->setBounds (0, 0, 219, 154);
        return panel;
    }
};

TEST_F (PedalPanelTest, StompSwitchTogglesItsParameterWithAGesture)
{
    auto panel = makeComp();
    auto& stomp = panel->getStompButton();
    EXPECT_EQ (stomp.getSwitchParameterId(), ParamIDs::compOn);
    EXPECT_EQ (stomp.getAccentColour().getARGB(), 0xff7dd3c6u);
    // The button polls its state on a timer, which is why later tests call timerCallback to catch
    // up with host writes.
    EXPECT_TRUE (stomp.isTimerRunning());
    ASSERT_EQ (value (ParamIDs::compOn), 0.0f);
    EXPECT_FALSE (stomp.isShownActive());

    // Watches compOn so the test can count how many gestures one click opens.
    test::ParameterWatch watch (*tree.getParameter (ParamIDs::compOn));
    stomp.mouseUp (test::clickEvent (stomp, { 37.0f, 12.0f }));
    EXPECT_EQ (value (ParamIDs::compOn), 1.0f);
    EXPECT_TRUE (stomp.isShownActive());
    EXPECT_EQ (watch.gestures, 1);

    // This mouse-up is flagged as a drag, so it must leave the switch on.
    stomp.mouseUp (test::mouseUpEvent (stomp, { 37.0f, 12.0f }, { 2.0f, 12.0f }, true));
    EXPECT_EQ (value (ParamIDs::compOn), 1.0f);

    stomp.mouseUp (test::clickEvent (stomp, { 37.0f, 12.0f }));
    EXPECT_EQ (value (ParamIDs::compOn), 0.0f);
    EXPECT_FALSE (stomp.isShownActive());
}

TEST_F (PedalPanelTest, PanelFollowsAHostSwitchChangeWithinOneTick)
{
    auto panel = makeComp();
    // (3, 100) lies inside the frame, left of every child.
    const juce::Colour offFill (0xff1a1e2a), onFill (0xff212634);
    // (3, 100) is frame fill only; the fill changes shade between bypass and on.
    EXPECT_TRUE (test::isNear (test::renderComponent (*panel).getPixelAt (3, 100), offFill));

    hostSets (ParamIDs::compOn, 1.0f);
    // The panel and its stomp button each poll the parameter separately, so both callbacks run
    // before their shown states are checked.
    panel->timerCallback();
    panel->getStompButton().timerCallback();
    EXPECT_TRUE (panel->isShownOn());
    EXPECT_TRUE (panel->getStompButton().isShownActive());
    const auto image = test::renderComponent (*panel);
    EXPECT_TRUE (test::isNear (image.getPixelAt (3, 100), onFill));
    // The accent bar (2, 1.5, W - 4, 2) at alpha 0x73 over the frame's fill.
    EXPECT_TRUE (test::isNear (image.getPixelAt (100, 2), onFill.overlaidWith (pedalAccentColour (ParamIDs::compOn).withAlpha ((juce::uint8) 0x73)), 4));

    hostSets (ParamIDs::compOn, 0.0f);
    // Only the panel's tick runs here, which is enough for isShownOn to drop.
    panel->timerCallback();
    EXPECT_FALSE (panel->isShownOn());
}

TEST_F (PedalPanelTest, KnobsAreBoundToTheirParameters)
{
    auto panel = makeComp();
    ASSERT_EQ (panel->getNumKnobs(), 3);
    EXPECT_EQ (panel->getNumModeButtons(), 0);
    const char* ids[] = { ParamIDs::compSustain, ParamIDs::compBlend, ParamIDs::compLevel };
    const char* labels[] = { "SUSTAIN", "BLEND", "LEVEL" };
    for (int i = 0; i < 3; ++i)
    {
        auto& knob = panel->getKnob (i);
        // Knobs hold values in the parameter's own range, so the knob's value equals value() with
        // no conversion.
        EXPECT_FLOAT_EQ ((float) knob.getValue(), value (ids[i]));
        EXPECT_EQ (knob.getValueColour().getARGB(), 0xff7dd3c6u);
        // COMP's second colour is transparent, so its knob tips are too; the knob paint tests show
        // the tip then drawn in the value colour.
        EXPECT_TRUE (knob.getTipColour().isTransparent());
        EXPECT_EQ (panel->getKnobLabel (i).getText(), labels[i]);
        EXPECT_EQ (panel->getKnobLabel (i).findColour (juce::Label::textColourId).getARGB(), 0xff96a2b9u);
    }

    hostSets (ParamIDs::compBlend, 0.2f);
    // No timerCallback runs between the host write and this check: the knob follows the parameter
    // directly.
    EXPECT_NEAR (panel->getKnob (1).getValue(), 0.2, 1.0e-4);

    // sendNotificationSync makes the write reach the parameter before the next line reads it.
    panel->getKnob (2).setValue (0.9, juce::sendNotificationSync);
    EXPECT_NEAR (value (ParamIDs::compLevel), 0.9f, 1.0e-4f);
}

TEST_F (PedalPanelTest, ModeButtonsWriteTheirValueAndFollowTheParameter)
{
    auto panel = makeTrem();
    ASSERT_EQ (panel->getNumModeButtons(), 3);
    const char* texts[] = { "Photocell", "Harmonic", "Tube" };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (panel->getModeButton (i).getButtonText(), texts[i]);
        // With no values given, button i writes mode i.
        EXPECT_EQ (panel->getModeValue (i), i);
    }
    // The default mode is Tube (2).
    EXPECT_TRUE (panel->getModeButton (2).getToggleState());

    test::ParameterWatch watch (*tree.getParameter (ParamIDs::tremMode));
    // Calling onClick runs the button's handler without a mouse event; it opens one gesture,
    // writes mode 0 and lights that button alone.
    panel->getModeButton (0).onClick();
    EXPECT_EQ (value (ParamIDs::tremMode), 0.0f);
    EXPECT_EQ (watch.gestures, 1);
    EXPECT_TRUE (panel->getModeButton (0).getToggleState());
    EXPECT_FALSE (panel->getModeButton (2).getToggleState());

    // Mode 1 is Harmonic, and the toggle moves only once the panel's tick has run.
    hostSets (ParamIDs::tremMode, 1.0f);
    panel->timerCallback();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (panel->getModeButton (i).getToggleState(), i == 1) << i;
}

TEST_F (PedalPanelTest, ModeValuesAreClampedAndNamesReplaceTheChoiceTexts)
{
    // Two values give two buttons: 7 clamps to the last choice index, 2, and -3 clamps to 0; the
    // names stand in for the choice texts.
    auto panel = makeTrem ({ 7, -3 }, { "HI", "LO" });
    ASSERT_EQ (panel->getNumModeButtons(), 2);
    EXPECT_EQ (panel->getModeValue (0), 2);
    EXPECT_EQ (panel->getModeValue (1), 0);
    EXPECT_EQ (panel->getModeButton (0).getButtonText(), "HI");
    EXPECT_EQ (panel->getModeButton (1).getButtonText(), "LO");

    // Button 1 holds the clamped value 0, so clicking it writes mode 0.
    panel->getModeButton (1).onClick();
    EXPECT_EQ (value (ParamIDs::tremMode), 0.0f);
    // The lit button is the one at position round(mode), here the first.
    EXPECT_TRUE (panel->getModeButton (0).getToggleState());

    // Mode 2 maps to position 2, which is past the two buttons.
    hostSets (ParamIDs::tremMode, 2.0f);
    panel->timerCallback();
    EXPECT_TRUE (panel->getModeButton (1).getToggleState()); // position 2 clamps to the last button
}

TEST_F (PedalPanelTest, ModeButtonColoursAndFont)
{
    auto panel = makeTrem();
    auto& button = panel->getModeButton (0);
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff131a27u);
    EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId).getARGB(), kTremRed.getARGB());
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId).getARGB(), 0xffb2bfd8u);
    // The red's brightness is about 0.45: light text.
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId).getARGB(), 0xffeaf1ffu);
    // 22 is the mode row's height in the layout, the height the buttons are given.
    const auto font = button.getLookAndFeel().getTextButtonFont (button, 22);
    EXPECT_FLOAT_EQ (font.getHeight(), 10.0f);
    EXPECT_TRUE (font.isBold());

    struct Case
    {
        juce::uint32 second;
        juce::uint32 text;
    };
    // sqrt(0.241 R^2 + 0.691 G^2 + 0.068 B^2): yellow 0.965, white 1, blue 0.26, grey 0.55 exactly-ish.
    const Case cases[] = { { 0xffffff00, 0xff0e121a }, { 0xffffffff, 0xff0e121a }, { 0xff0000ff, 0xffeaf1ff }, { 0xffe31837, 0xffeaf1ff } };
    for (const auto& c : cases)
        EXPECT_EQ (PedalPanel::modeButtonTextOnColour (juce::Colour (c.second)).getARGB(), c.text) << std::hex << c.second;
    // The red's 0.4476 is below yellow's 0.965 and, like blue's 0.26, gets the light text.
    EXPECT_NEAR (PedalPanel::perceivedBrightness (juce::Colour (0xffe31837)), 0.4476f, 1.0e-3f);
}

TEST_F (PedalPanelTest, NoModeButtonsWithoutAChoiceParameter)
{
    for (const char* id : { "", ParamIDs::tremRate, "no_such_parameter" })
    {
        // An empty ID, a float parameter and an unknown ID each give a panel with no mode buttons,
        // even with an empty knob list.
        PedalPanel panel (processor, tree, "TREM", ParamIDs::tremOn, kTremRed, {}, id, true, kTremRed, {}, {});
        EXPECT_EQ (panel.getNumModeButtons(), 0) << id;
    }
}

TEST_F (PedalPanelTest, ChildrenFollowTheLayout)
{
    auto panel = makeTrem();
    // The panel already has its bounds, so these setters must lay the children out again for the
    // checks below to hold; 88 is the "trem" layout case's centre.
    panel->setPreferredKnobSize (60);
    panel->setKnobCentreY (88);
    EXPECT_EQ (panel->getStompButton().getBounds(), juce::Rectangle<int> (72, 28, 74, 24));
    EXPECT_EQ (panel->getKnob (0).getBounds(), juce::Rectangle<int> (30, 61, 54, 54));
    EXPECT_EQ (panel->getKnobLabel (1).getBounds(), juce::Rectangle<int> (109, 112, 103, 14));
    EXPECT_EQ (panel->getModeButton (2).getBounds(), juce::Rectangle<int> (142, 126, 58, 22));
}
} // namespace
} // namespace rigforge
