// The snapshot command with the tuner on and a low E string played: the overlay in the middle
// of the window is the tuner's read-out, with the note in white, the centre LED lit and the
// in-tune status in green.

#include <gtest/gtest.h>

#include "support/RenderToolRun.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"
#include "support/UiTestSupport.h"
#include "support/WavFixtures.h"

namespace rigforge::test
{
namespace
{
TEST (TunerSnapshot, aLowEStringShowsAnInTuneReadOutInTheOverlay)
{
    constexpr double rate = 48000.0;
    TemporaryFolder folder;
    ASSERT_TRUE (writeMonoWav (folder.file ("lowE.wav"), pluckedString (82.41, rate, 2 * (int) rate, 3), rate));
    const auto png = folder.file ("tuner.png");
    const auto run = runRenderTool ({ "snapshot", "--out", png.getFullPathName(), "--set", "tuner_on=1", "--set",
                                      "showQuickStartOnLaunch=0", "--in", folder.file ("lowE.wav").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto image = juce::ImageFileFormat::loadFrom (png);
    ASSERT_TRUE (image.isValid());
    // The overlay is 500 x 300 in the window's centre; inside it, the title takes 34 pixels, the
    // info row sits 14 above the bottom (at 268) and the reading is centred between: the note row
    // (44 high, from 104; note name 16 pixels in from the 10-pixel inset), a 2-pixel gap and the
    // LED band from 150, whose centre segment starts 24 + 7 x 30 pixels across and 161 down.
    const juce::Point<int> overlay (image.getWidth() / 2 - 250, image.getHeight() / 2 - 150);
    const auto background = juce::Colour (0xff0c1526);

    EXPECT_TRUE (isNear (image.getPixelAt (overlay.x + 250, overlay.y + 250), background));
    EXPECT_TRUE (isNear (image.getPixelAt (overlay.x + 24 + 210 + 13, overlay.y + 161 + 6), juce::Colour (0xffdce6fa)));
    EXPECT_TRUE (isNear (mostDifferentPixel (image, juce::Rectangle<int> (26, 104, 90, 44) + overlay, background),
                         juce::Colours::white, 8));
    EXPECT_TRUE (isNear (mostDifferentPixel (image, juce::Rectangle<int> (10, 268, 90, 18) + overlay, background),
                         juce::Colour (0xff8cff9a), 8));
}
} // namespace
} // namespace rigforge::test
