// `rigforge-render snapshot --midi-menu ID` and `--midi-bindings`: the MIDI menu drawn open under
// its control in the window's menu colours, and the "MIDI Bindings" window listing what
// --midi-map bound; both without a display.

#include <gtest/gtest.h>

#include "content/ContentTestSupport.h"
#include "support/RenderToolRun.h"
#include "support/TemporaryFolder.h"
#include "support/UiTestSupport.h"
#include "ui/MidiBindingsWindow.h"
#include "ui/MidiLearnMenu.h"
#include "ui/ThemePalette.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
bool containsColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isNear (image.getPixelAt (x, y), colour, 12))
                return true;
    return false;
}

class MidiSnapshot : public testing::Test
{
protected:
    juce::Image snapshot (const char* name, juce::StringArray arguments)
    {
        const auto file = folder.file (name);
        arguments.insert (0, "snapshot");
        arguments.addArray ({ "--out", file.getFullPathName(), "--set", "showQuickStartOnLaunch=0" });
        const auto run = runRenderTool (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return juce::ImageFileFormat::loadFrom (file);
    }

    TemporaryFolder folder;
};

TEST_F (MidiSnapshot, theMenuOpensUnderItsControlInTheMenuColours)
{
    const auto plain = snapshot ("plain.png", {});
    const auto menu = snapshot ("menu.png", { "--midi-map", "20:aqua_on:toggle", "--midi-menu", "aqua_on" });
    ASSERT_TRUE (plain.isValid() && menu.isValid());
    ASSERT_EQ (menu.getBounds(), plain.getBounds());

    // Where the DELAY footswitch is in the window the processor opens.
    auto processor = makeIsolatedProcessor();
    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    auto* stomp = findMidiTargetControl (*editor, *MidiTarget::forParameterId ("aqua_on"));
    ASSERT_NE (stomp, nullptr);
    const auto corner = editor->getLocalPoint (stomp, juce::Point<int> (0, stomp->getHeight()));

    // Inside the menu's border, just under the control: the menu's background, not the window's.
    const juce::Point<int> inBorder (corner.x + 2, corner.y + 40);
    EXPECT_TRUE (isNear (menu.getPixelAt (inBorder.x, inBorder.y), palette::menuBackground, 4))
        << menu.getPixelAt (inBorder.x, inBorder.y).toDisplayString (true);
    EXPECT_FALSE (isNear (plain.getPixelAt (inBorder.x, inBorder.y), palette::menuBackground, 4));
    // The ticked "Toggle on each press" shows the accent colour somewhere in the menu.
    const auto menuArea = juce::Rectangle<int> (corner.x, corner.y, 200, 120).getIntersection (menu.getBounds());
    EXPECT_TRUE (containsColour (menu, menuArea, palette::accent));
    EXPECT_FALSE (containsColour (plain, menuArea, palette::accent));
    // Far from the menu the window is untouched.
    EXPECT_EQ (menu.getPixelAt (5, 5), plain.getPixelAt (5, 5));
}

TEST_F (MidiSnapshot, theBindingsWindowListsWhatTheMapBound)
{
    const auto empty = snapshot ("empty.png", { "--midi-bindings" });
    const auto two = snapshot ("two.png", { "--midi-bindings", "--midi-map", "7:output", "--midi-map", "80:scene+" });
    ASSERT_TRUE (empty.isValid() && two.isValid());
    EXPECT_GE (two.getWidth(), MidiBindingsComponent::kWidth);
    EXPECT_GT (two.getHeight(), MidiBindingsComponent::kHeight); // and a title bar
    EXPECT_EQ (two.getBounds(), empty.getBounds());

    // The window's own background at the bottom, below the rows.
    const auto bottom = juce::Point<int> (two.getWidth() / 2, two.getHeight() - 20);
    EXPECT_TRUE (isNear (two.getPixelAt (bottom.x, bottom.y), juce::Colour (MidiBindingsComponent::kBackground), 4))
        << two.getPixelAt (bottom.x, bottom.y).toDisplayString (true);
    // Two rows (with their Forget pills) where the empty list has its note.
    const auto firstRows = juce::Rectangle<int> (0, two.getHeight() - MidiBindingsComponent::kHeight + 40, two.getWidth(), 60);
    int differing = 0;
    for (int y = firstRows.getY(); y < firstRows.getBottom(); ++y)
        for (int x = firstRows.getX(); x < firstRows.getRight(); ++x)
            differing += empty.getPixelAt (x, y) != two.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 500);
}
} // namespace
