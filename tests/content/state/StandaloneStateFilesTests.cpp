// The standalone state files with real files in a temporary folder: which copy a start restores,
// when the files are written, and the scene backup.

#include <gtest/gtest.h>

#include "content/ContentTestSupport.h"
#include "content/state/ShellSettings.h"
#include "content/state/StandaloneStateFiles.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
// A changed state is on disk once this many ticks have passed.
constexpr int kTicksPerRoutineSave = 4;
/** Parameters snap to their 0.01 steps in single precision. */
constexpr float kOutputTolerance = 1e-4f;

// Each test gets its own temporary folder holding the state folder and the shell settings file.
// Every processor from start() reads and writes only there.
class StandaloneState : public testing::Test
{
protected:
    // Each call builds a new processor over the same two paths, so a second start sees what the
    // first one wrote.
    std::unique_ptr<RigforgeAudioProcessor> start() { return makeStatefulProcessor (stateFolder, shellFile); }

    juce::File stateFile() const { return stateFolder.getChildFile ("standalone-state.bin"); }
    juce::File backupFile() const { return stateFolder.getChildFile ("standalone-state-scenes-backup.bin"); }

    /** A state whose `output` tells which copy was restored. */
    static juce::MemoryBlock stateWithOutput (float outputDb, bool withUserScene = false)
    {
        auto processor = makeIsolatedProcessor();
        processor->setParameterValue ("output", outputDb);
        if (withUserScene)
        {
            // Scene 12 is user slot 5, since user scenes start at 8 for slot 1. The backup test
            // later finds slot 5 holding data.
            processor->setParameterValue ("scene_preset", 12.0f);
            tick (*processor);
            processor->saveCurrentUserScene();
        }
        return stateOf (*processor);
    }

    static void writeFile (const juce::File& file, const juce::MemoryBlock& block)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
    }

    static juce::MemoryBlock contentOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        // A missing or unreadable file gives an empty block, so a comparison against it fails
        // instead of stopping the test.
        file.loadFileAsData (block);
        return block;
    }

    // The start chooses between copies by this time, so tests set it to make one copy newer.
    static void setModified (const juce::File& file, juce::int64 millisecondsSinceEpoch)
    {
        ASSERT_TRUE (file.setLastModificationTime (juce::Time (millisecondsSinceEpoch)));
    }

    static float outputOf (RigforgeAudioProcessor& processor) { return parameterValue (processor, "output"); }

    TemporaryFolder root;
    juce::File stateFolder = root.file ("Rigforge");
    juce::File shellFile = root.file ("Rigforge.settings");
};

TEST_F (StandaloneState, aFirstLaunchSelectsTheFirstFactorySceneAndSavesItOnTheTimer)
{
    auto processor = start();
    EXPECT_FLOAT_EQ (parameterValue (*processor, "scene_preset"), 1.0f);
    EXPECT_EQ (processor->getSceneDisplayName (1), "Duzerarazi Zarav");
    EXPECT_NEAR (parameterValue (*processor, "comp_sustain"), 0.25f, 1e-6f);
    // Starting writes nothing; the first write comes from the routine save.
    EXPECT_FALSE (stateFile().exists());

    tick (*processor, kTicksPerRoutineSave);
    ASSERT_TRUE (stateFile().existsAsFile());
    EXPECT_EQ (contentOf (stateFile()), stateOf (*processor));
    // The shell settings receive the same block as the state file.
    EXPECT_EQ (ShellSettings (shellFile).readFilterState(), stateOf (*processor));
    EXPECT_FALSE (backupFile().exists()); // no user scene holds data

    tick (*processor, 6); // the factory scene settles without the watcher changing anything
    EXPECT_FLOAT_EQ (parameterValue (*processor, "scene_preset"), 1.0f);
}

TEST_F (StandaloneState, aStateOnlyInTheShellSettingsIsRestoredAndWrittenToTheStateFile)
{
    // The only saved state is in the shell settings; no state file exists.
    const auto saved = stateWithOutput (3.0f);
    ShellSettings (shellFile).writeFilterState (saved);

    auto processor = start();
    EXPECT_NEAR (outputOf (*processor), 3.0f, kOutputTolerance);
    // The state file is written during start, before any tick.
    EXPECT_EQ (contentOf (stateFile()), saved);
    EXPECT_FALSE (backupFile().exists());
}

// Times are milliseconds since the epoch. expectedOutput is 1 when the state file's copy was
// restored and 2 when the shell settings' copy was.
struct NewerCase
{
    const char* what;
    juce::int64 stateFileTime, shellFileTime;
    float expectedOutput;
};

class NewestCopy : public StandaloneState, public testing::WithParamInterface<NewerCase>
{
};

// Both copies are valid and differ only in output and modification time.
TEST_P (NewestCopy, winsByModificationTimeAndTiesGoToTheStateFile)
{
    writeFile (stateFile(), stateWithOutput (1.0f));
    ShellSettings (shellFile).writeFilterState (stateWithOutput (2.0f));
    setModified (stateFile(), GetParam().stateFileTime);
    setModified (shellFile, GetParam().shellFileTime);

    auto processor = start();
    EXPECT_NEAR (outputOf (*processor), GetParam().expectedOutput, kOutputTolerance) << GetParam().what;
}

// A fixed past time, older than any file a test writes.
constexpr juce::int64 kJanuary2024 = 1704067200000;

// The equal-times case expects the state file's copy. The name generator uses each case's `what`,
// so a failure names its case.
INSTANTIATE_TEST_SUITE_P (Times, NewestCopy,
                          testing::Values (NewerCase { "shellSettingsNewer", kJanuary2024, kJanuary2024 + 1000, 2.0f },
                                           NewerCase { "stateFileNewer", kJanuary2024 + 1000, kJanuary2024, 1.0f },
                                           NewerCase { "equalTimes", kJanuary2024, kJanuary2024, 1.0f }),
                          [] (const auto& testCase) { return std::string (testCase.param.what); });

TEST_F (StandaloneState, aDeletedStateFileComesBackFromTheBackup)
{
    // With a user scene holding data, so that it is the kind of state a backup holds.
    const auto saved = stateWithOutput (4.0f, true);
    // Only the backup exists: there is no state file and no shell settings.
    writeFile (backupFile(), saved);

    auto processor = start();
    EXPECT_NEAR (outputOf (*processor), 4.0f, kOutputTolerance);
    EXPECT_TRUE (processor->getUserScene (5).hasData);
    EXPECT_EQ (contentOf (stateFile()), saved);
    // Both the state file and the shell settings are refilled from the backup.
    EXPECT_EQ (ShellSettings (shellFile).readFilterState(), saved);
}

TEST_F (StandaloneState, theOldHomeLibraryFileIsTheLastResort)
{
    // This file lies in the real home folder, outside the temporary folder.
    const auto libraryFile = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Library/Rigforge/standalone-state.bin");
    // A guard that the home folder resolves under HOME before anything is written there.
    ASSERT_TRUE (libraryFile.getFullPathName().startsWith (juce::SystemStats::getEnvironmentVariable ("HOME", "?")));
    writeFile (libraryFile, stateWithOutput (-2.0f));

    {
        // The scope ends the processor, including its save on destruction, before the cleanup
        // below.
        auto processor = start();
        EXPECT_NEAR (outputOf (*processor), -2.0f, kOutputTolerance);
        EXPECT_TRUE (stateFile().existsAsFile());
    }
    libraryFile.getParentDirectory().getParentDirectory().deleteRecursively();
}

TEST_F (StandaloneState, aDamagedStateFileCountsAsEmpty)
{
    // The XML is cut off, and this file's modification time is left at now.
    writeFile (stateFile(), wrappedText ("<PARAMETERS output=\"cut off"));
    ShellSettings (shellFile).writeFilterState (stateWithOutput (-6.0f));
    setModified (shellFile, kJanuary2024); // older than the damaged file

    auto processor = start();
    EXPECT_NEAR (outputOf (*processor), -6.0f, kOutputTolerance);
    // The shell's copy both wins and is written over the damaged file.
    EXPECT_EQ (contentOf (stateFile()), stateWithOutput (-6.0f));
}

TEST_F (StandaloneState, aDamagedShellSettingsFileIsNeitherReadNorOverwritten)
{
    writeFile (stateFile(), stateWithOutput (1.5f));
    // Bytes that are not a settings file, 22 in all.
    const juce::MemoryBlock garbage ("\x01\x02 not a settings file", 22);
    writeFile (shellFile, garbage);

    auto processor = start();
    EXPECT_NEAR (outputOf (*processor), 1.5f, kOutputTolerance);
    processor->setParameterValue ("output", 2.5f);
    tick (*processor, kTicksPerRoutineSave);
    // After a change and a routine save, the unreadable shell file is still byte for byte the
    // same.
    EXPECT_EQ (contentOf (shellFile), garbage);
    // The state file is still kept up to date.
    EXPECT_EQ (contentOf (stateFile()), stateOf (*processor));
}

TEST_F (StandaloneState, aHostileShellSettingsFileIsNeitherReadNorOverwritten)
{
    // Nested far deeper than JUCE's recursive parser fits on a stack (it used to crash the
    // program at start), or text that is not UTF-8.
    std::string deep = "<?xml version=\"1.0\"?><PROPERTIES>";
    for (int i = 0; i < 300000; ++i)
        deep += "<a>";
    const std::string latin1 = "<PROPERTIES><VALUE name=\"caf\xe9\"/></PROPERTIES>";
    // A fuzzer's file: JUCE wrote the element after the text on "one line" with a line break that
    // is null, and crashed.
    const std::string mixed = "<PROPERTIES><VALUE name=\"filterState\">text<x cabMode=\"1\" cabChoiceExplicit=\"1\" "
                              "showQuickStartOnLaunch=\"1\" noiseGateThresholdDb=\"-50.0\"/></VALUE></PROPERTIES>";
    // Each case rewrites both files, so no case inherits the previous one's result.
    for (const auto& hostile : { juce::MemoryBlock (deep.data(), deep.size()),
                                 juce::MemoryBlock (latin1.data(), latin1.size()), juce::MemoryBlock (mixed.data(), mixed.size()) })
    {
        writeFile (stateFile(), stateWithOutput (1.5f));
        writeFile (shellFile, hostile);

        auto processor = start();
        EXPECT_NEAR (outputOf (*processor), 1.5f, kOutputTolerance);
        processor->setParameterValue ("output", 2.5f);
        tick (*processor, kTicksPerRoutineSave);
        EXPECT_EQ (contentOf (shellFile), hostile);
        EXPECT_EQ (contentOf (stateFile()), stateOf (*processor));
    }
}

TEST_F (StandaloneState, theBackupFollowsOnlyStatesWithUserScenes)
{
    auto processor = start();
    tick (*processor, kTicksPerRoutineSave);
    // A fresh start has no user scene with data, so no backup is written.
    EXPECT_FALSE (backupFile().exists());

    processor->setParameterValue ("scene_preset", 7.0f);
    tick (*processor);
    processor->saveCurrentUserScene(); // asks for a save on the next tick
    tick (*processor);
    ASSERT_TRUE (backupFile().existsAsFile());
    // The backup is a copy of the state file as it was at that save.
    EXPECT_EQ (contentOf (backupFile()), contentOf (stateFile()));
    const auto backupWithScene = contentOf (backupFile());

    processor->resetUserScenes(); // saves at once
    // The state file now reports no user scenes with data.
    EXPECT_EQ (StandaloneStateFiles::countUserScenesWithData (contentOf (stateFile())), 0);
    EXPECT_EQ (contentOf (backupFile()), backupWithScene); // kept after the scenes were cleared
    EXPECT_EQ (StandaloneStateFiles::countUserScenesWithData (backupWithScene), 1);
}

TEST_F (StandaloneState, nothingIsWrittenWhileRestoreLoadsRun)
{
    auto processor = start();
    tick (*processor, kTicksPerRoutineSave);
    const auto before = contentOf (stateFile());

    // While a restore load is pending, no save happens. This holds even with a changed parameter,
    // a requested save and two full save periods.
    processor->getRigState().restoreLoadsPending = 1;
    processor->setParameterValue ("output", -9.0f);
    processor->getRigState().saveRequested = true;
    tick (*processor, 2 * kTicksPerRoutineSave);
    EXPECT_EQ (contentOf (stateFile()), before);

    // Once nothing is pending, the next routine save writes the current state.
    processor->getRigState().restoreLoadsPending = 0;
    tick (*processor, kTicksPerRoutineSave);
    EXPECT_EQ (contentOf (stateFile()), stateOf (*processor));
}

TEST_F (StandaloneState, theProcessorSavesOnceMoreWhenDestroyed)
{
    auto processor = start();
    tick (*processor, kTicksPerRoutineSave);
    processor->setParameterValue ("output", 7.0f);
    // The output was changed after the last routine save, so only the save on destruction can
    // carry it to the next start.
    processor.reset();

    auto again = start();
    EXPECT_NEAR (outputOf (*again), 7.0f, kOutputTolerance);
}

TEST_F (StandaloneState, aFailedWriteIsRetriedAndAnUnchangedStateIsNotRewritten)
{
    auto processor = start();
    tick (*processor, kTicksPerRoutineSave);

    // A folder where the state file should be makes the write fail.
    ASSERT_TRUE (stateFile().deleteFile());
    // A folder at the state file's path makes the write fail.
    ASSERT_TRUE (stateFile().createDirectory().wasOk());
    processor->setParameterValue ("output", -1.0f);
    tick (*processor, kTicksPerRoutineSave);
    // The failed save leaves the folder in place.
    EXPECT_TRUE (stateFile().isDirectory());

    ASSERT_TRUE (stateFile().deleteRecursively());
    // Nothing changed since the failure, so this write happens only because the failed one is
    // retried.
    tick (*processor, kTicksPerRoutineSave);
    ASSERT_TRUE (stateFile().existsAsFile());
    EXPECT_EQ (contentOf (stateFile()), stateOf (*processor));

    // The file is back-dated and then given three save periods with no change. An unchanged
    // modification time shows it was not rewritten.
    setModified (stateFile(), kJanuary2024);
    tick (*processor, 3 * kTicksPerRoutineSave);
    EXPECT_EQ (stateFile().getLastModificationTime().toMilliseconds(), kJanuary2024);
}

TEST_F (StandaloneState, userScenesWithDataAreCountedInAnyBlock)
{
    // Expected counts: none for an empty block or for text that is not XML, and one for a state
    // with one saved scene.
    EXPECT_EQ (StandaloneStateFiles::countUserScenesWithData ({}), 0);
    EXPECT_EQ (StandaloneStateFiles::countUserScenesWithData (wrappedText ("no xml")), 0);
    EXPECT_EQ (StandaloneStateFiles::countUserScenesWithData (stateWithOutput (0.0f, true)), 1);
    // The result is 2, not 3, because only the last userScenes element is counted. This matches
    // the reader, which keeps the last one.
    EXPECT_EQ (StandaloneStateFiles::countUserScenesWithData (
                   handBuiltBlock ("<P><userScenes><slot hasData=\"1\"/></userScenes>"
                                   "<userScenes><slot hasData=\"1\"/><slot hasData=\"0\"/><slot hasData=\"1\"/></userScenes></P>")),
               2);
}
} // namespace

namespace
{
TEST (ShellSettingsFile, isWhereTheStandaloneShellKeepsIt)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
#if JUCE_LINUX || JUCE_BSD
    EXPECT_EQ (ShellSettings::defaultFile(), home.getChildFile (".config/Rigforge.settings"));
#elif JUCE_MAC
    EXPECT_EQ (ShellSettings::defaultFile(), home.getChildFile ("Library/Application Support/Rigforge.settings"));
#endif
}

// writeFilterState compares against what is stored and rewrites the file only when the blocks
// differ.
TEST (ShellSettingsFile, isRewrittenOnlyWhenTheStoredStateDiffers)
{
    TemporaryFolder folder;
    const ShellSettings settings (folder.file ("Rigforge.settings"));
    const juce::MemoryBlock block ("state", 5);
    settings.writeFilterState (block);
    ASSERT_EQ (settings.readFilterState(), block);

    const juce::Time longAgo (kJanuary2024);
    ASSERT_TRUE (settings.getFile().setLastModificationTime (longAgo));
    settings.writeFilterState (block);
    // Writing the same block again, or an empty block, leaves the file untouched.
    settings.writeFilterState ({});
    EXPECT_EQ (settings.getFile().getLastModificationTime(), longAgo);

    settings.writeFilterState (juce::MemoryBlock ("other", 5));
    // A different block of the same size is written, and the modification time moves.
    EXPECT_NE (settings.getFile().getLastModificationTime(), longAgo);
}
} // namespace
