// The drive-order tile: its two options, the click-versus-drag rule and following the parameter.

#include <gtest/gtest.h>

#include "content/parameters/ParameterIds.h"
#include "engine/RigforgeAudioProcessor.h"
#include "support/UiTestSupport.h"
#include "ui/DriveOrderTile.h"

namespace rigforge
{
namespace
{
using R = juce::Rectangle<int>;

TEST (DriveOrderTileLayout, OptionsSplitTheInnerHeight)
{
    // For 76 × 182: a = 174, option height min(174, 84) = 84, gap 6, so the second option starts
    // at 4 + 84 + 6 = 94. For height 14: a = 6, option height 0, and the second option starts at
    // 10. Widths are W − 12, starting at x = 6.
    struct Case
    {
        int width, height;
        R first, second;
    };
    // a = H - 8, option height min(a, (a - 6) / 2), gap min(a - oh, 6).
    const Case cases[] = {
        { 76, 182, { 6, 4, 64, 84 }, { 6, 94, 64, 84 } },
        { 60, 101, { 6, 4, 48, 43 }, { 6, 53, 48, 43 } },
        { 76, 14, { 6, 4, 64, 0 }, { 6, 10, 64, 0 } },
        { 8, 0, { 6, 4, 0, 0 }, { 6, 4, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        const auto options = DriveOrderTile::layoutFor (c.width, c.height);
        EXPECT_EQ (options.bbFirst, c.first) << c.width << "x" << c.height;
        EXPECT_EQ (options.klonFirst, c.second) << c.width << "x" << c.height;
    }
}

// Members are built in declaration order, so the tree reference exists before the tile and the
// watch that use it.
class DriveOrderTileTest : public ::testing::Test
{
protected:
    RigforgeAudioProcessor processor { ProcessorOptions::isolated() };
    juce::AudioProcessorValueTreeState& tree = processor.getParameterTree();
    DriveOrderTile tile { processor };
    // The watch counts gestures on the drive-order parameter, so each test can tell a real write
    // from no write at all.
    test::ParameterWatch watch { *tree.getParameter (ParamIDs::driveOrder) };

    // insideA lies in the first option (y 4–88) and insideB in the second (y 94–178), at the 76 ×
    // 182 size set below.
    const juce::Point<float> insideA { 38.0f, 40.0f }, insideB { 38.0f, 140.0f };

    // These bounds match the first layout case, which the point and pixel positions rely on.
    void SetUp() override { tile.setBounds (0, 0, 76, 182); }
    float order() { return tree.getRawParameterValue (ParamIDs::driveOrder)->load(); }
};

TEST_F (DriveOrderTileTest, StartsWithTheParameterAndAPointingHand)
{
    EXPECT_EQ (tile.getShownOrder(), 1); // the default order is KLON first
    EXPECT_EQ (tile.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_TRUE (tile.isTimerRunning());
}

TEST_F (DriveOrderTileTest, ClickSelectsButADragDoesNot)
{
    // A mouse-up that ends a drag from A to B writes nothing and starts no gesture.
    tile.mouseUp (test::mouseUpEvent (tile, insideA, insideB, true));
    EXPECT_EQ (order(), 1.0f);
    EXPECT_EQ (watch.gestures, 0);

    // A plain click on the top option selects order 0 and counts as exactly one gesture.
    tile.mouseUp (test::clickEvent (tile, insideA));
    EXPECT_EQ (order(), 0.0f);
    EXPECT_EQ (tile.getShownOrder(), 0);
    EXPECT_EQ (watch.gestures, 1);

    tile.mouseUp (test::mouseUpEvent (tile, insideB, insideA, true));
    EXPECT_EQ (order(), 0.0f);

    tile.mouseUp (test::clickEvent (tile, insideB));
    EXPECT_EQ (order(), 1.0f);
    EXPECT_EQ (tile.getShownOrder(), 1);
}

TEST_F (DriveOrderTileTest, ClickingTheSelectedOptionWritesItAgain)
{
    // The second option is already selected by default, but a click on it still writes the value
    // and counts one gesture.
    tile.mouseUp (test::clickEvent (tile, insideB));
    EXPECT_EQ (order(), 1.0f);
    EXPECT_EQ (watch.gestures, 1);
    EXPECT_EQ (tile.getShownOrder(), 1);
}

TEST_F (DriveOrderTileTest, ClickOutsideBothOptionsDoesNothing)
{
    // y = 91 falls in the gap between 88 and 94, and x = 2 lies left of the options, which start
    // at x = 6.
    tile.mouseUp (test::clickEvent (tile, { 38.0f, 91.0f })); // in the 6-pixel gap
    tile.mouseUp (test::clickEvent (tile, { 2.0f, 40.0f }));  // in the margin
    EXPECT_EQ (watch.gestures, 0);
    EXPECT_EQ (order(), 1.0f);
}

TEST_F (DriveOrderTileTest, FollowsAHostChangeWithinOneTickAndPaintsTheSelection)
{
    const juce::Colour tile0 (0xff1a1e2a);
    // The expected colours are the selected and unselected overlays composited over the tile
    // background.
    const auto selected = tile0.overlaidWith (juce::Colour (0xe6374666));
    const auto unselected = tile0.overlaidWith (juce::Colour (0xf2141822));

    auto image = test::renderComponent (tile);
    // (12, 12) lies in the first option and (12, 102) in the second.
    EXPECT_TRUE (test::isNear (image.getPixelAt (12, 12), unselected));
    EXPECT_TRUE (test::isNear (image.getPixelAt (12, 102), selected));

    auto* parameter = tree.getParameter (ParamIDs::driveOrder);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (0.0f));
    // A host change only reaches the tile on its timer tick, so the test calls the callback
    // directly instead of waiting.
    tile.timerCallback();
    EXPECT_EQ (tile.getShownOrder(), 0);
    image = test::renderComponent (tile);
    EXPECT_TRUE (test::isNear (image.getPixelAt (12, 12), selected));
    EXPECT_TRUE (test::isNear (image.getPixelAt (12, 102), unselected));
}
} // namespace
} // namespace rigforge
