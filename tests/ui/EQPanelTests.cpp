// The EQ panel bound to an isolated processor: its children, their bindings and read-outs.

#include <gtest/gtest.h>

#include "content/parameters/ParameterIds.h"
#include "content/parameters/ParameterTable.h"
#include "engine/RigforgeAudioProcessor.h"
#include "support/UiTestSupport.h"
#include "ui/DbValueText.h"
#include "ui/EQPanel.h"

namespace rigforge
{
namespace
{
using R = juce::Rectangle<int>;
// The band parameters in fader order, with the master band last.
const char* const kBandIds[] = { ParamIDs::eqLow, ParamIDs::eqLowMid, ParamIDs::eqHighMid, ParamIDs::eqHigh, ParamIDs::eqMaster };

class EQPanelTest : public ::testing::Test
{
protected:
    RigforgeAudioProcessor processor { ProcessorOptions::isolated() };
    juce::AudioProcessorValueTreeState& tree = processor.getParameterTree();
    // Declared after the tree so that the panel is built from an initialised reference.
    EQPanel panel { processor, tree };

    // 422 × 202 is the main-window size that the layout and paint positions below are worked out
    // for.
    void SetUp() override { panel.setBounds (0, 0, 422, 202); }
    float value (const char* id) { return tree.getRawParameterValue (id)->load(); }
    // Converts the natural value to the parameter's 0–1 range and notifies listeners the way a
    // host change would.
    void hostSets (const char* id, float natural)
    {
        auto* parameter = tree.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (natural));
    }
};

TEST (DbValueText, FormatsWithSignOneDecimalAndNoNegativeZero)
{
    // Values that round to zero at one decimal, including −0.04 and −0.0, print as an unsigned
    // "0.0 dB". Nonzero positives get a plus sign.
    const std::pair<float, const char*> cases[] = {
        { 0.0f, "0.0 dB" },   { -0.04f, "0.0 dB" }, { 0.049f, "0.0 dB" }, { -0.0f, "0.0 dB" },
        { 1.5f, "+1.5 dB" }, { -3.0f, "-3.0 dB" }, { 12.0f, "+12.0 dB" }, { -0.5f, "-0.5 dB" },
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ (formatDbValue (v), text) << v;
}

TEST_F (EQPanelTest, ChildrenSitWhereTheLayoutSaysAt422By202)
{
    EXPECT_EQ (panel.getEqPill().getBounds(), R (6, 28, 74, 28));
    EXPECT_EQ (panel.getResetPill().getBounds(), R (84, 28, 64, 28));
    EXPECT_EQ (panel.getPresetBox().getBounds(), R (156, 28, 150, 28));
    EXPECT_EQ (panel.getPositionBox().getBounds(), R (314, 28, 102, 28));
    for (int band = 0; band < 5; ++band)
    {
        SCOPED_TRACE (band);
        const int column = 54 + 64 * band;
        EXPECT_EQ (panel.getNameLabel (band).getBounds(), R (column + 8, 68, 42, 16));
        EXPECT_EQ (panel.getFader (band).getBounds(), R (column + 10, 84, 38, 90));
        EXPECT_EQ (panel.getValueLabel (band).getBounds(), R (column + 8, 174, 42, 16));
    }
    EXPECT_EQ (panel.getLayout().separatorX, 303);
}

TEST_F (EQPanelTest, FadersLabelsAndBoxesAreSetUp)
{
    const char* names[] = { "150Hz", "425Hz", "1.8k", "4.8k", "Master" };
    for (int band = 0; band < 5; ++band)
    {
        SCOPED_TRACE (band);
        auto& fader = panel.getFader (band);
        EXPECT_EQ (fader.getSliderStyle(), juce::Slider::LinearVertical);
        EXPECT_EQ (fader.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (fader.findColour (juce::Slider::thumbColourId).getARGB(), 0xffdce8ffu);
        EXPECT_EQ (fader.findColour (juce::Slider::trackColourId).getARGB(), 0xff1b2747u);
        EXPECT_EQ (panel.getNameLabel (band).getText(), names[band]);
        EXPECT_EQ (panel.getNameLabel (band).findColour (juce::Label::textColourId).getARGB(), 0xff78d8ffu);
        EXPECT_EQ (panel.getValueLabel (band).getText(), "0.0 dB");
    }

    auto& presets = panel.getPresetBox();
    ASSERT_EQ (presets.getNumItems(), (int) std::size (kEqPresetChoices));
    for (int i = 0; i < presets.getNumItems(); ++i)
    {
        // Item IDs are 1-based because a JUCE combo box uses ID 0 to mean nothing is selected, so
        // choice i has ID i + 1.
        EXPECT_EQ (presets.getItemId (i), i + 1);
        EXPECT_EQ (presets.getItemText (i), kEqPresetChoices[i]);
    }
    EXPECT_EQ (panel.getPositionBox().getNumItems(), 2);
    // The second position item, ID 2, stands for position value 1.
    EXPECT_EQ (panel.getPositionBox().getItemText (1), "Pre-NAM");
}

TEST_F (EQPanelTest, FadersAndBoxesFollowTheParametersAndLabelsFollowWithinOneTick)
{
    hostSets (ParamIDs::eqLowMid, 3.5f);
    hostSets (ParamIDs::eqMaster, -0.04f);
    hostSets (ParamIDs::eqHigh, -6.0f);
    hostSets (ParamIDs::eqPosition, 1.0f);
    // Faders and the position box follow the host at once, while the value labels keep their old
    // text until the panel's timer runs.
    EXPECT_NEAR (panel.getFader (1).getValue(), 3.5, 1.0e-3);
    EXPECT_EQ (panel.getPositionBox().getSelectedId(), 2);

    EXPECT_EQ (panel.getValueLabel (1).getText(), "0.0 dB");
    panel.timerCallback();
    EXPECT_EQ (panel.getValueLabel (1).getText(), "+3.5 dB");
    EXPECT_EQ (panel.getValueLabel (3).getText(), "-6.0 dB");
    // A master value of −0.04 shows as "0.0 dB", following the formatter's rounding.
    EXPECT_EQ (panel.getValueLabel (4).getText(), "0.0 dB");

    // Synchronous notification makes the fader write its parameter before setValue returns.
    panel.getFader (0).setValue (-12.0, juce::sendNotificationSync);
    EXPECT_NEAR (value (ParamIDs::eqLow), -12.0f, 1.0e-3f);
    panel.getPositionBox().setSelectedId (1, juce::sendNotificationSync);
    // Selecting ID 1 writes position value 0, which is the reverse of the mapping above.
    EXPECT_EQ (value (ParamIDs::eqPosition), 0.0f);
}

TEST_F (EQPanelTest, ResetFlattensTheBandsAndSelectsCustom)
{
    for (const char* id : kBandIds)
        hostSets (id, 4.0f); // whatever the preset did, every band is away from zero now
    // Preset index 2 shows as combo ID 3.
    processor.setParameterValue (ParamIDs::eqPreset, 2.0f);
    ASSERT_EQ (panel.getPresetBox().getSelectedId(), 3);

    auto& reset = panel.getResetPill();
    // The click point lies inside the 64 × 28 reset pill.
    reset.mouseUp (test::clickEvent (reset, { 30.0f, 14.0f }));
    for (const char* id : kBandIds)
        EXPECT_NEAR (value (id), 0.0f, 1.0e-4f) << id;
    // Reset also writes preset 0, which the box shows as ID 1, "Custom".
    EXPECT_EQ (value (ParamIDs::eqPreset), 0.0f);
    EXPECT_EQ (panel.getPresetBox().getSelectedId(), 1);
    EXPECT_EQ (panel.getPresetBox().getText(), "Custom");
}

TEST_F (EQPanelTest, EqPillTogglesTheSwitchAndFollowsTheHost)
{
    auto& pill = panel.getEqPill();
    EXPECT_EQ (pill.getLabel(), "EQ");
    EXPECT_EQ (pill.getColour().getARGB(), 0xffc0c0c0u);
    ASSERT_EQ (value (ParamIDs::eqOn), 1.0f);
    EXPECT_TRUE (pill.isShownOn());

    // The click lands in the middle of the 74 × 28 EQ pill.
    pill.mouseUp (test::clickEvent (pill, { 37.0f, 14.0f }));
    EXPECT_EQ (value (ParamIDs::eqOn), 0.0f);
    EXPECT_FALSE (pill.isShownOn());

    hostSets (ParamIDs::eqOn, 1.0f);
    // Like the panel's labels, the pill shows a host change only after its own tick.
    pill.timerCallback();
    EXPECT_TRUE (pill.isShownOn());
}

TEST_F (EQPanelTest, PaintsFrameBandsAndSeparator)
{
    const auto image = test::renderComponent (panel);
    // The band area's colour is the panel background with a translucent fill composited over it.
    const juce::Colour bandArea = juce::Colour (0xff1c202a).overlaidWith (juce::Colour (0xb81e2330));
    EXPECT_TRUE (test::isNear (image.getPixelAt (20, 100), bandArea));                  // band area, left of the bands
    // Band 0's background covers x 57–108 (column 54 plus 3, width 52), so x = 59 lies inside it.
    EXPECT_TRUE (test::isNear (image.getPixelAt (59, 150), bandArea.overlaidWith (juce::Colour (0xff242a3a)))); // band 0
    // The master band's background starts at 310 + 3 = 313, so x = 315 lies inside it and shows a
    // colour of its own.
    EXPECT_TRUE (test::isNear (image.getPixelAt (315, 150), juce::Colour (0xff283042))); // master band
    // x = 303 falls between band 3's background, which ends at 301, and the master band's, which
    // starts at 313.
    const auto separator = image.getPixelAt (303, 100);
    // The 1.5-pixel line centred on x = 303 covers three quarters of this pixel.
    const auto line = juce::Colour (0xbf5c6c8a).withMultipliedAlpha (0.75f);
    EXPECT_TRUE (test::isNear (separator, bandArea.overlaidWith (line), 6)) << separator.toString();
}
} // namespace
} // namespace rigforge
