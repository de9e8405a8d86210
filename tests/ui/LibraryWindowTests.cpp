// The Library window on a real processor over a fixture library: it fills from the worker as
// the scan goes, filters and sorts through its own field and header, marks the loaded files,
// loads a row on Enter as the chooser would, keeps its sort and filter with the settings, and
// reads 5,000 files without holding up the message thread.

#include <chrono>

#include <gtest/gtest.h>

#include "content/assets/AssetTestSupport.h"
#include "engine/RigforgeAudioProcessor.h"
#include "support/TemporaryFolder.h"
#include "support/Waits.h"
#include "ui/LibraryWindow.h"

namespace rigforge
{
namespace
{
ProcessorOptions optionsWithLibraryIn (const juce::File& folder)
{
    auto options = ProcessorOptions::isolated();
    options.useLibraryFolders = true;
    options.libraryDirectory = folder;
    return options;
}

/** Runs the message loop until the window has read everything. */
void waitForScan (LibraryComponent& library)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) test::kLoadWaitMs;
    while (library.isScanning() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    library.pollScan();
    ASSERT_FALSE (library.isScanning());
}

juce::StringArray visibleNames (LibraryComponent& library)
{
    juce::StringArray names;
    for (int row = 0; row < library.getNumVisibleRows(); ++row)
        names.add (library.getVisibleEntry (row).name);
    return names;
}

class LibraryWindowTest : public ::testing::Test
{
protected:
    LibraryWindowTest()
    {
        test::writeModel (folder.file ("Library/Models/Plexi 2.nam"), test::linearModelDocument (0.1f, 0.8f, 1, 48000.0, "amp"));
        test::writeModel (folder.file ("Library/Models/Plexi 10.nam"), test::linearModelDocument (0.2f, 0.7f, 1, 44100.0, "amp"));
        test::writeModel (folder.file ("Library/Models/Tube Screamer.nam"), test::linearModelDocument (0.0f, 0.9f, 1, 96000.0, "pedal"));
        folder.write ("Library/Models/Damaged.nam", "{ \"weights\": [");
        test::writeFloatWav (folder.file ("Library/IRs/Greenback.wav"), std::vector<float> (4800, 0.02f), 48000);
    }

    test::TemporaryFolder folder;
    RigforgeAudioProcessor processor { optionsWithLibraryIn (folder.file ("Library")) };
};

TEST_F (LibraryWindowTest, ListsEveryFileAndSaysWhichCannotBeRead)
{
    LibraryComponent library (processor);
    waitForScan (library);
    EXPECT_EQ (visibleNames (library), juce::StringArray ({ "Damaged", "Greenback", "Plexi 2", "Plexi 10", "Tube Screamer" }));
    EXPECT_FALSE (library.getVisibleEntry (0).valid);
    EXPECT_TRUE (library.getVisibleEntry (0).error.isNotEmpty());
    EXPECT_EQ (library.getStatusText(), "5 files, 1 unreadable");
    EXPECT_EQ (library.getTable().getNumRows(), 5);
}

TEST_F (LibraryWindowTest, TheFilterFieldAndTheHeaderChooseAndOrderTheRows)
{
    LibraryComponent library (processor);
    waitForScan (library);

    // The text field tells its listeners after the message loop has run, as when a player types.
    const auto typeFilter = [&library] (const juce::String& text) {
        library.getFilterBox().setText (text, true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    };
    typeFilter ("plexi");
    EXPECT_EQ (visibleNames (library), juce::StringArray ({ "Plexi 2", "Plexi 10" }));
    EXPECT_EQ (library.getStatusText(), "5 files, 1 unreadable; 2 shown");
    typeFilter ("pedal SCREAMER"); // words anywhere, in any order and case
    EXPECT_EQ (visibleNames (library), juce::StringArray ({ "Tube Screamer" }));
    typeFilter ({});

    // A click on the Rate header sorts by rate; a second click turns the order round.
    library.getTable().getHeader().setSortColumnId ((int) LibraryColumn::sampleRate, true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (library.getSort(), (LibrarySort { LibraryColumn::sampleRate, true }));
    EXPECT_EQ (visibleNames (library), juce::StringArray ({ "Plexi 10", "Greenback", "Plexi 2", "Tube Screamer", "Damaged" }));
    library.getTable().getHeader().setSortColumnId ((int) LibraryColumn::sampleRate, false);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (visibleNames (library), juce::StringArray ({ "Tube Screamer", "Greenback", "Plexi 2", "Plexi 10", "Damaged" }));
}

TEST_F (LibraryWindowTest, EnterLoadsTheSelectedRowAndTheLoadedFileIsMarked)
{
    LibraryComponent library (processor);
    library.setBounds (0, 0, LibraryComponent::kWidth, LibraryComponent::kHeight);
    waitForScan (library);
    library.setFilter ("Tube");
    ASSERT_EQ (library.getNumVisibleRows(), 1);
    EXPECT_FALSE (library.isLoadedRow (0));

    library.getTable().selectRow (0);
    library.getTable().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (processor.waitForAssetLoads (test::kLoadWaitMs));
    EXPECT_EQ (processor.getLoadOutcome (AssetKind::model), LoadOutcome::loaded);
    library.pollScan();
    EXPECT_TRUE (library.isLoadedRow (0));

    // A response loads as the cabinet, in impulse-response mode.
    library.setFilter ("Greenback");
    library.loadRow (0);
    ASSERT_TRUE (processor.waitForAssetLoads (test::kLoadWaitMs));
    library.pollScan();
    EXPECT_TRUE (library.isLoadedRow (0));
    EXPECT_EQ (processor.getRigState().assets.cabMode, (int) cabModeIr);
}

TEST_F (LibraryWindowTest, TheSortAndFilterAreKeptWithTheSettings)
{
    {
        LibraryComponent library (processor);
        library.setFilter ("plexi");
        library.setSort ({ LibraryColumn::date, false });
    }
    EXPECT_EQ (processor.getLibraryWindowView(), std::make_pair (juce::String ("-date"), juce::String ("plexi")));

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    RigforgeAudioProcessor restored { optionsWithLibraryIn (folder.file ("Library")) };
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    restored.waitForAssetLoads (test::kLoadWaitMs);
    LibraryComponent reopened (restored);
    EXPECT_EQ (reopened.getFilterBox().getText(), "plexi");
    EXPECT_EQ (reopened.getSort(), (LibrarySort { LibraryColumn::date, false }));
}

TEST_F (LibraryWindowTest, FiveThousandFilesNeverHoldUpTheMessageThread)
{
    const auto many = folder.file ("Library/Models/Many");
    const auto model = test::linearModelDocument (0.1f, 0.5f, 1, 48000.0, "amp").dump();
    for (int i = 0; i < 5000; ++i)
        folder.write ("Library/Models/Many/capture " + juce::String (i) + (i % 10 == 9 ? ".wav" : ".nam"),
                      i % 10 == 9 ? juce::String ("not a wav") : juce::String (model));

    LibraryComponent library (processor);
    library.setBounds (0, 0, LibraryComponent::kWidth, LibraryComponent::kHeight);
    double longestMs = 0.0;
    int polls = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) test::kLoadWaitMs;
    while (library.isScanning() && juce::Time::getMillisecondCounter() < deadline)
    {
        // Everything the message thread does for the window in one pass: the timer's poll and
        // the repaint it asks for.
        const auto start = std::chrono::steady_clock::now();
        library.pollScan();
        juce::Image image (juce::Image::ARGB, library.getWidth(), library.getHeight(), true);
        juce::Graphics g (image);
        library.paintEntireComponent (g, true);
        longestMs = std::max (longestMs, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
        ++polls;
        juce::Thread::sleep (LibraryComponent::kPollIntervalMs);
    }
    library.pollScan();
    ASSERT_FALSE (library.isScanning());
    EXPECT_EQ (library.getNumVisibleRows(), 5005);
    EXPECT_GT (polls, 1) << "the scan ended before the window could see it fill";
    // A scan on the message thread would stall it for seconds. The sanitizers slow the poll and the
    // repaint several times over, so there the bound is looser; it still catches a blocking scan.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr double kLongestStallMs = 250.0;
#else
    constexpr double kLongestStallMs = 50.0;
#endif
    EXPECT_LT (longestMs, kLongestStallMs);
}
} // namespace
} // namespace rigforge
