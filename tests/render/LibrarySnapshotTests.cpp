// `rigforge-render snapshot --library-window`: the "Library" window drawn once its scan has read
// every file, without a display; the loaded model marked in the accent colour, a file the loader
// refuses in the unreadable colour.

#include <gtest/gtest.h>

#include "content/assets/AssetTestSupport.h"
#include "support/RenderToolRun.h"
#include "support/TemporaryFolder.h"
#include "support/UiTestSupport.h"
#include "ui/LibraryWindow.h"
#include "ui/ThemePalette.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
int pixelsNear (const juce::Image& image, juce::Colour colour)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += isNear (image.getPixelAt (x, y), colour, 10) ? 1 : 0;
    return count;
}

class LibrarySnapshot : public testing::Test
{
protected:
    LibrarySnapshot()
    {
        writeModel (models().getChildFile ("Clean Twin.nam"), smallLstmDocument (48000.0));
        writeModel (models().getChildFile ("Crunch.nam"), smallLstmDocument (44100.0));
        folder.write ("Library/Models/Broken.nam", "{ \"architecture\": \"LSTM\", \"config\": ");
    }

    juce::File models() const { return folder.file ("Library/Models"); }

    juce::Image snapshot (const char* name, juce::StringArray extra = {})
    {
        const auto file = folder.file (name);
        juce::StringArray arguments { "snapshot", "--out", file.getFullPathName(), "--library-window", "--library",
                                      folder.file ("Library").getFullPathName() };
        arguments.addArray (extra);
        const auto run = runRenderTool (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return juce::ImageFileFormat::loadFrom (file);
    }

    TemporaryFolder folder;
};

TEST_F (LibrarySnapshot, drawsTheListWithTheLoadedModelAndTheUnreadableFileMarked)
{
    const auto plain = snapshot ("plain.png");
    const auto loaded = snapshot ("loaded.png", { "--model", models().getChildFile ("Crunch.nam").getFullPathName() });
    ASSERT_TRUE (plain.isValid() && loaded.isValid());
    EXPECT_GE (plain.getWidth(), LibraryComponent::kWidth);
    EXPECT_GT (plain.getHeight(), LibraryComponent::kHeight); // and a title bar
    EXPECT_EQ (loaded.getBounds(), plain.getBounds());

    const auto unreadable = juce::Colour (LibraryComponent::kUnreadableColour);
    EXPECT_GT (pixelsNear (plain, unreadable), 20);
    EXPECT_GT (pixelsNear (loaded, unreadable), 20);
    // The marked row: a bar and its text in the accent colour, which nothing else in the list uses.
    EXPECT_EQ (pixelsNear (plain, palette::accent), 0);
    EXPECT_GT (pixelsNear (loaded, palette::accent), 60);
}
} // namespace
