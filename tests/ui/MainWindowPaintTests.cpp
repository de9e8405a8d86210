// The whole window drawn into an image: the window fill, the group boxes, an on and an off pedal
// panel, a lit pill and the dimming behind the tuner, at points the layout fixes.

#include <gtest/gtest.h>

#include "content/parameters/ParameterIds.h"
#include "engine/RigforgeAudioProcessor.h"
#include "support/UiTestSupport.h"
#include "ui/RigforgeAudioProcessorEditor.h"

namespace rigforge
{
namespace
{
using L = MainWindowLayout;

class MainWindowPaintTest : public ::testing::Test
{
protected:
    RigforgeAudioProcessor processor { ProcessorOptions::isolated() };
    juce::AudioProcessorValueTreeState& tree = processor.getParameterTree();
    RigforgeAudioProcessorEditor editor { processor };

    void SetUp() override
    {
        editor.setQuickStartVisible (false, false);
        hostSets (ParamIDs::compOn, 1.0f);
        hostSets (ParamIDs::bbOn, 0.0f);
        hostSets (ParamIDs::biampOn, 1.0f);
        hostSets (ParamIDs::hpMode, 0.0f);
        editor.getPedalPanel (L::comp).timerCallback();
        editor.getPedalPanel (L::bb).timerCallback();
        editor.getStereoPill().timerCallback();
        editor.getPhonesPill().timerCallback();
        editor.refresh();
    }

    void hostSets (const char* id, float natural)
    {
        auto* parameter = tree.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (natural));
    }
};

struct Probe
{
    const char* what;
    int x, y;
    juce::uint32 colour;
};

TEST_F (MainWindowPaintTest, SnapshotShowsThePaletteWhereTheLayoutPutsIt)
{
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    ASSERT_EQ (image.getWidth(), 965);

    const Probe probes[] = {
        { "window, left of the header bar", 5, 5, 0xff181a1f },
        { "window, between rows", 300, 551, 0xff181a1f },
        { "IR-voice box, under its title", 669, 185, 0xff1c202a },
        { "voicing box, beside the knob", 786, 250, 0xff1c202a },
        { "bottom bar, left end", 30, 763, 0xff1c202a },
        { "TREMVERB box, below the panels", 500, 735, 0xff1c202a },
        { "COMP panel (on)", 22, 372, 0xff212634 },
        { "BB panel (off)", 414, 372, 0xff1a1e2a },
        { "STEREO pill (lit)", 444, 763, 0xff40e080 },
    };
    for (const auto& probe : probes)
        EXPECT_TRUE (test::isNear (image.getPixelAt (probe.x, probe.y), juce::Colour (probe.colour)))
            << probe.what << ": " << image.getPixelAt (probe.x, probe.y).toDisplayString (true);

    // PHONES is off: its pill is only a faint tint of its colour over the bar.
    EXPECT_FALSE (test::isNear (image.getPixelAt (556, 763), juce::Colour (0xffb080e8), 40));
    // The divider between TREM and REVERB stands out from the box.
    EXPECT_GT (test::channelDistance (image.getPixelAt (623, 650), juce::Colour (0xff1c202a)), 8);
}

TEST_F (MainWindowPaintTest, QuickStartCardDrawsItsAccentBarOverThePanels)
{
    editor.setQuickStartVisible (true, false);
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    if (auto dir = juce::SystemStats::getEnvironmentVariable ("RIGFORGE_SNAPSHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("main-window.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    // The card is at (242, 152, 480, 252); its bar at (10, 12, 5, h - 24) inside it.
    const auto bar = image.getPixelAt (242 + 12, 152 + 126);
    EXPECT_TRUE (test::isNear (bar, juce::Colour (0xff3684ff), 16)) << bar.toDisplayString (true);
    // Over the IR-voice box the card's dark gradient hides the box's frame and fill.
    const auto covered = image.getPixelAt (700, 300);
    EXPECT_FALSE (test::isNear (covered, juce::Colour (0xff1c202a), 2)) << covered.toDisplayString (true);
    EXPECT_LT (covered.getBrightness(), 0.2f);
}

TEST_F (MainWindowPaintTest, TunerOverlayDimsTheWindow)
{
    hostSets (ParamIDs::tunerOn, 1.0f);
    editor.refresh();
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    const auto expected = juce::Colour (0xff181a1f).overlaidWith (juce::Colour (0x96060a12));
    EXPECT_TRUE (test::isNear (image.getPixelAt (5, 5), expected)) << image.getPixelAt (5, 5).toDisplayString (true);
}
} // namespace
} // namespace rigforge
