// The header's previous / next buttons on a real processor over a fixture folder: each press
// loads the neighbouring file as Load NAM / Load Cab would, refused files are skipped with their
// status shown, stepping wraps round, presses made while a step loads are all carried out, and a
// folder of nothing but broken files gives up and keeps what plays.

#include <gtest/gtest.h>

#include "content/assets/AssetKind.h"
#include "engine/RigforgeAudioProcessor.h"
#include "support/TemporaryFolder.h"
#include "support/Waits.h"
#include "content/assets/AssetTestSupport.h"
#include "ui/HeaderBar.h"

namespace rigforge
{
namespace
{
// Every test gets a fresh temporary folder, a processor whose library lives in that folder's
// "Library" subfolder, and a header bar laid out at the main window's size. Any file chooser the
// processor opens is answered at once with whatever nextPick holds at that moment.
class HeaderBarSteppingTest : public ::testing::Test
{
protected:
    HeaderBarSteppingTest()
    {
        bar.setBounds (0, 0, 933, 122);
        // With the information area stopped at 631, the arrows end at 631, as
        // TheArrowsSitAtTheRightEndOfTheirRows checks.
        bar.setInfoAreaRight (631);
        // The stub calls onChosen synchronously and reads nextPick when it is called, not when it
        // is installed, so choose() can set the file just before clicking.
        processor.setFileDialog ([this] (const FileChoice&, auto onChosen) { onChosen (nextPick); });
    }

    static ProcessorOptions optionsWithLibraryIn (const juce::File& folder)
    {
        auto options = ProcessorOptions::isolated();
        options.useLibraryFolders = true;
        options.libraryDirectory = folder;
        return options;
    }

    /** Presses a button and lets the message loop run until the step and its loads are over. */
    void press (HeaderPillButton& button)
    {
        // onClick is called directly rather than by a simulated mouse click, so the press takes
        // effect without a display.
        button.onClick();
        settle();
    }

    void settle()
    {
        // The loop runs the message loop in 10 ms slices until no step is in progress and no asset
        // load is pending, or until test::kLoadWaitMs has passed. Both conditions are checked
        // because a step and the loads it starts are reported separately. waitForAssetLoads is
        // passed 0 so each check does not hold up the loop.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) test::kLoadWaitMs;
        while ((processor.isSteppingThroughFolder() || ! processor.waitForAssetLoads (0))
               && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        // A failing ASSERT here only returns from this helper, so the calling test carries on with
        // its own checks.
        ASSERT_FALSE (processor.isSteppingThroughFolder());
    }

    // Reads one path field, chosen by pointer to member (for example &AssetState::modelPath),
    // under the state lock, and returns only its file name.
    juce::String playing (juce::String AssetState::*path)
    {
        auto& state = processor.getRigState();
        const StateLock::ScopedLockType lock (state.stateLock);
        return juce::File (state.assets.*path).getFileName();
    }

    void choose (HeaderPillButton& loadButton, const juce::File& file)
    {
        nextPick = file;
        loadButton.onClick();
        settle();
    }

    test::TemporaryFolder folder;
    juce::File nextPick;
    // Member order matters here: folder must be constructed before processor, whose initialiser
    // calls folder.file, and bar comes after processor because it holds a reference to it.
    RigforgeAudioProcessor processor { optionsWithLibraryIn (folder.file ("Library")) };
    HeaderBar bar { processor, processor.getParameterTree(), {}, {} };
};

TEST_F (HeaderBarSteppingTest, NextAndPreviousStepThroughTheFolderSkippingRefusedFiles)
{
    // The expected order of this folder is amp 1, amp 2, Amp 3, amp 10, with names compared by
    // number and without regard to case. amp 2 is refused because it holds no model, and
    // readme.txt never appears in the sequence.
    const auto amps = folder.file ("Amps");
    const auto first = test::writeModel (amps.getChildFile ("amp 1.nam"), test::identityModelDocument());
    folder.write ("Amps/amp 2.nam", "not a model");
    test::writeModel (amps.getChildFile ("Amp 3.json"), test::linearModelDocument (0.25f, 0.5f));
    test::writeModel (amps.getChildFile ("amp 10.nam"), test::identityModelDocument());
    folder.write ("Amps/readme.txt", "not stepped to");

    choose (bar.getLoadModelButton(), first);
    ASSERT_EQ (playing (&AssetState::modelPath), "amp 1.nam");

    // The loads copy each file into the library; stepping goes on in the player's folder.
    press (bar.getNextModelButton());
    EXPECT_EQ (playing (&AssetState::modelPath), "Amp 3.json");
    // Skipping the refused amp 2 on the way leaves no failure status once Amp 3 has loaded.
    EXPECT_TRUE (processor.getStatusMessage().startsWith ("Model loaded: ")) << processor.getStatusMessage();
    press (bar.getNextModelButton());
    EXPECT_EQ (playing (&AssetState::modelPath), "amp 10.nam");
    press (bar.getNextModelButton());
    EXPECT_EQ (playing (&AssetState::modelPath), "amp 1.nam"); // wrapped round
    press (bar.getPreviousModelButton());
    EXPECT_EQ (playing (&AssetState::modelPath), "amp 10.nam");
    press (bar.getPreviousModelButton());
    EXPECT_EQ (playing (&AssetState::modelPath), "Amp 3.json");

    // Backward, the refused file is skipped again.
    press (bar.getPreviousModelButton());
    EXPECT_EQ (playing (&AssetState::modelPath), "amp 1.nam");
    // The bar only picks up the new path on refresh, and it shows the name without its extension.
    bar.refreshHeaderBar();
    EXPECT_EQ (bar.getModelName(), "amp 1");
}

TEST_F (HeaderBarSteppingTest, PressesMadeWhileAStepLoadsAreAllCarriedOut)
{
    const auto amps = folder.file ("Amps");
    for (int i = 1; i <= 4; ++i)
        test::writeModel (amps.getChildFile ("m" + juce::String (i) + ".nam"), test::smallLstmDocument());
    choose (bar.getLoadModelButton(), amps.getChildFile ("m1.nam"));

    // No settle between presses, so the later presses arrive while the first step is still
    // loading. Starting from m1: next to m2, next to m3, next to m4, previous back to m3.
    bar.getNextModelButton().onClick();
    bar.getNextModelButton().onClick();
    bar.getNextModelButton().onClick();
    bar.getPreviousModelButton().onClick();
    settle();
    EXPECT_EQ (playing (&AssetState::modelPath), "m3.nam");
}

TEST_F (HeaderBarSteppingTest, AFolderOfBrokenFilesGivesUpAndKeepsWhatPlays)
{
    const auto amps = folder.file ("Amps");
    const auto good = test::writeModel (amps.getChildFile ("good.nam"), test::identityModelDocument());
    // There are more broken files than the stepper will refuse in a row, so it stops before
    // wrapping round to good.nam.
    for (int i = 0; i < FolderStepper::kMostRefusedInARow + 5; ++i)
        folder.write ("Amps/" + juce::String ("broken ") + juce::String (i) + ".nam", "{ \"architecture\": ");
    choose (bar.getLoadModelButton(), good);

    press (bar.getNextModelButton());
    EXPECT_EQ (playing (&AssetState::modelPath), "good.nam");
    // The stepper gives up, good.nam keeps playing, and the failure is still reported.
    EXPECT_TRUE (processor.getStatusMessage().startsWith ("Model load failed: ")) << processor.getStatusMessage();
    EXPECT_EQ (processor.getLoadOutcome (AssetKind::model), LoadOutcome::failed);
}

TEST_F (HeaderBarSteppingTest, TheCabinetArrowsStepTheCurrentCabinetType)
{
    // With no cab type set yet, the cabinet arrow answers with the same message that Load Cab
    // gives.
    bar.getPreviousCabButton().onClick();
    EXPECT_EQ (processor.getStatusMessage(), "Choose Cab Type IR or NAM before loading a cab.");

    const auto cabs = folder.file ("Cabs");
    const auto first = test::writeFloatWav (cabs.getChildFile ("1x12 A.wav"), { 1.0f, 0.5f, 0.25f }, 48000);
    test::writeFloatWav (cabs.getChildFile ("1x12 B.wav"), { 0.8f, 0.1f }, 48000);
    // In IR mode a .nam file is not a candidate, so the two .wav files alone alternate: B, then
    // back to A.
    folder.write ("Cabs/model.nam", "not stepped to as a response");
    // The cab type has to be IR before Load Cab loads anything, as
    // LoadCabWithCabTypeNoneOnlyAsksForACabType shows.
    processor.setCabMode (cabModeIr);
    choose (bar.getLoadCabButton(), first);
    ASSERT_EQ (playing (&AssetState::irPath), "1x12 A.wav");

    press (bar.getNextCabButton());
    EXPECT_EQ (playing (&AssetState::irPath), "1x12 B.wav");
    press (bar.getNextCabButton());
    EXPECT_EQ (playing (&AssetState::irPath), "1x12 A.wav");
    bar.refreshHeaderBar();
    EXPECT_EQ (bar.getCabinetText(), "Cab loaded: 1x12 A.wav");

    // A model folder with a single file has nothing to step to, and says so.
    const auto lonely = test::writeModel (folder.file ("Lonely/only.nam"), test::identityModelDocument());
    choose (bar.getLoadModelButton(), lonely);
    press (bar.getNextModelButton());
    EXPECT_EQ (processor.getStatusMessage(), "No other models in " + lonely.getParentDirectory().getFullPathName());
}

TEST_F (HeaderBarSteppingTest, TheArrowsSitAtTheRightEndOfTheirRows)
{
    EXPECT_EQ (bar.getNextModelButton().getRight(), 631);
    EXPECT_EQ (bar.getNextCabButton().getRight(), 631);
    EXPECT_EQ (bar.getPreviousModelButton().getY(), bar.getLoadModelButton().getY());
    EXPECT_EQ (bar.getPreviousCabButton().getY(), bar.getLoadCabButton().getY());
    // The text areas end strictly before the arrows; the layout leaves an 8 pixel gap.
    EXPECT_LT (bar.getInfoArea().getRight(), bar.getPreviousModelButton().getX());
    EXPECT_LT (bar.getCabLabel().getRight(), bar.getPreviousCabButton().getX());
    EXPECT_EQ (bar.getNextModelButton().getLabel(), juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xb6")));
}
} // namespace
} // namespace rigforge
