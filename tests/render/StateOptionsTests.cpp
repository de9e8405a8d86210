// rigforge-render's --state, --save-state and --scene, run as players run the tool.

#include <gtest/gtest.h>

#include "content/ContentTestSupport.h"
#include "content/assets/AssetTestSupport.h"
#include "support/Signals.h"
#include "support/WavFixtures.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
constexpr double kRate = 48000.0;

// What one run of the tool produced; exitCode stays -1 when the process cannot be started.
struct ToolRun
{
    int exitCode = -1;
    juce::String output;
};

ToolRun runTool (juce::StringArray args)
{
    // The tool's path comes from the build as RIGFORGE_RENDER_PATH and goes first, as the program
    // name.
    args.insert (0, RIGFORGE_RENDER_PATH);
    juce::ChildProcess tool;
    ToolRun run;
    if (! tool.start (args))
        return run;
    // Reads until the tool closes its output, then waits up to 60 seconds for it to exit before
    // taking the code.
    run.output = tool.readAllProcessOutput();
    tool.waitForProcessToFinish (60000);
    run.exitCode = (int) tool.getExitCode();
    return run;
}

// A file that cannot be read gives an empty block.
juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

class RenderStateOptions : public testing::Test
{
protected:
    // Every test plays the same half-second 110 Hz plucked string; a failed write stops the test
    // here.
    void SetUp() override { ASSERT_TRUE (writeMonoWav (input, pluckedString (110.0, kRate, (int) kRate / 2), kRate)); }

    juce::String path (const char* name) const { return folder.file (name).getFullPathName(); }

    TemporaryFolder folder;
    // Declared after folder, whose path it needs during initialisation.
    juce::File input = folder.file ("di.wav");
};

TEST_F (RenderStateOptions, aSavedRigRendersLikeTheSettingsItWasSavedWith)
{
    const juce::StringArray settings { "--set", "output=-3.5", "--set", "chorus_on=1", "--set", "vidov_reverb_mix=0.6" };
    // The first run renders with the settings given directly and saves the rig they produce.
    auto first = juce::StringArray { "--in", path ("di.wav"), "--out", path ("direct.wav"), "--save-state", path ("rig.state") };
    first.addArray (settings);
    ASSERT_EQ (runTool (first).exitCode, 0);

    const auto again = runTool ({ "--in", path ("di.wav"), "--out", path ("restored.wav"), "--state", path ("rig.state") });
    ASSERT_EQ (again.exitCode, 0) << again.output;
    // Byte-for-byte equal output shows the state holds all three settings.
    EXPECT_EQ (contentOf (folder.file ("restored.wav")), contentOf (folder.file ("direct.wav")));
    // The settings also changed the sound, so the match above is not between two unchanged copies
    // of the input.
    EXPECT_NE (contentOf (folder.file ("restored.wav")), contentOf (input));

    auto processor = makeIsolatedProcessor();
    restore (*processor, contentOf (folder.file ("rig.state")));
    // Reading the state back in-process shows the values themselves were saved, not just their
    // effect on the sound.
    EXPECT_NEAR (parameterValue (*processor, "output"), -3.5f, 1e-4f);
    EXPECT_FLOAT_EQ (parameterValue (*processor, "chorus_on"), 1.0f);
}

TEST_F (RenderStateOptions, aSceneIsSelectedAndAppliedByTheWatcher)
{
    // Only --scene is given; the state saved after the render records what the scene applied.
    const auto run = runTool ({ "--in", path ("di.wav"), "--out", path ("scene.wav"), "--scene", "4", "--save-state", path ("scene.state") });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    auto processor = makeIsolatedProcessor();
    restore (*processor, contentOf (folder.file ("scene.state")));
    // The selector holds 4 and parameters the scene sets hold its values, so selecting the scene
    // also applied it.
    EXPECT_FLOAT_EQ (parameterValue (*processor, "scene_preset"), 4.0f);
    EXPECT_FLOAT_EQ (parameterValue (*processor, "vidov_trem_mode"), 1.0f); // Funk Swirl's harmonic tremolo
    EXPECT_NEAR (parameterValue (*processor, "eq_lowmid"), -2.0f, 1e-5f);
}

TEST_F (RenderStateOptions, badStateFilesAndScenesAreUsageErrors)
{
    ASSERT_TRUE ((folder.file ("junk.state")).replaceWithText ("not a state"));
    const juce::StringArray base { "--in", path ("di.wav"), "--out", path ("x.wav") };

    auto junk = base;
    junk.addArray ({ "--state", path ("junk.state") });
    // Exit code 2, the same as for a missing state file and for a scene number out of range.
    const auto junkRun = runTool (junk);
    EXPECT_EQ (junkRun.exitCode, 2);
    EXPECT_TRUE (junkRun.output.contains ("not a Rigforge state")) << junkRun.output;

    auto missing = base;
    missing.addArray ({ "--state", path ("missing.state") });
    EXPECT_EQ (runTool (missing).exitCode, 2);

    auto scene = base;
    scene.addArray ({ "--scene", "15" });
    EXPECT_EQ (runTool (scene).exitCode, 2);
}

TEST_F (RenderStateOptions, aStateWhoseModelFailsToLoadEndsTheToolWithTheLoadsStatus)
{
    // A model the tool loads, recorded by path in the saved state.
    const auto model = writeModel (folder.file ("amp.nam"), identityModelDocument());
    const auto saved = runTool ({ "--in", path ("di.wav"), "--out", path ("first.wav"), "--model", model.getFullPathName(),
                                  "--save-state", path ("rig.state") });
    ASSERT_EQ (saved.exitCode, 0) << saved.output;
    // Deleting the model after saving leaves the state naming a file that is gone, so restoring it
    // must fail.
    ASSERT_TRUE (model.deleteFile());

    const auto restored = runTool ({ "--in", path ("di.wav"), "--out", path ("second.wav"), "--state", path ("rig.state") });
    EXPECT_EQ (restored.exitCode, 2);
    EXPECT_TRUE (restored.output.contains ("Model load failed: ")) << restored.output;
}

TEST_F (RenderStateOptions, aRigSavedWithTheDefaultModelPlaysTheDefaultModel)
{
    // The saved state names no model file, only that the default model played; restored, the
    // rig must play it (and its cabinet) again, not render without an amplifier.
    const auto saved = runTool ({ "--in", path ("di.wav"), "--out", path ("direct.wav"), "--default-model", "--synthetic-cab",
                                  "--save-state", path ("rig.state") });
    ASSERT_EQ (saved.exitCode, 0) << saved.output;
    // No model and no cabinet: the rig the restored state must not fall back to.
    const auto bare = runTool ({ "--in", path ("di.wav"), "--out", path ("bare.wav") });
    ASSERT_EQ (bare.exitCode, 0) << bare.output;
    // The default model must change the sound, or the comparison below could not tell the two rigs
    // apart.
    ASSERT_NE (contentOf (folder.file ("direct.wav")), contentOf (folder.file ("bare.wav")));

    const auto restored = runTool ({ "--in", path ("di.wav"), "--out", path ("restored.wav"), "--state", path ("rig.state") });
    ASSERT_EQ (restored.exitCode, 0) << restored.output;
    // The same rig, within rounding: the restored rig's first block starts from smoothed values
    // of its own (a difference near 3e-5 of full scale), where a rig without its amplifier
    // differs by far more.
    const auto direct = readFirstChannel (folder.file ("direct.wav"));
    const auto again = readFirstChannel (folder.file ("restored.wav"));
    const auto bareSamples = readFirstChannel (folder.file ("bare.wav"));
    ASSERT_EQ (again.size(), direct.size());
    // The largest sample difference from the saved render, for the restored rig and for the bare
    // one.
    float largest = 0.0f, largestFromBare = 0.0f;
    for (size_t i = 0; i < direct.size(); ++i)
    {
        largest = std::max (largest, std::abs (again[i] - direct[i]));
        largestFromBare = std::max (largestFromBare, std::abs (bareSamples[i] - direct[i]));
    }
    EXPECT_LT (largest, 1.0e-4f);
    EXPECT_GT (largestFromBare, 0.01f);
}

TEST_F (RenderStateOptions, settingTheSceneSelectorLoadsTheSceneAsTheSelectorDoes)
{
    // The same scene chosen two ways: by the --scene option and by setting the selector parameter.
    const auto byScene = runTool ({ "--in", path ("di.wav"), "--out", path ("scene.wav"), "--scene", "4" });
    ASSERT_EQ (byScene.exitCode, 0) << byScene.output;
    const auto bySet = runTool ({ "--in", path ("di.wav"), "--out", path ("set.wav"), "--set", "scene_preset=4",
                                  "--save-state", path ("set.state") });
    ASSERT_EQ (bySet.exitCode, 0) << bySet.output;

    // Equal bytes: setting the selector loads the scene just as --scene does.
    EXPECT_EQ (contentOf (folder.file ("set.wav")), contentOf (folder.file ("scene.wav")));
    auto processor = makeIsolatedProcessor();
    restore (*processor, contentOf (folder.file ("set.state")));
    EXPECT_FLOAT_EQ (parameterValue (*processor, "scene_preset"), 4.0f);
    EXPECT_FLOAT_EQ (parameterValue (*processor, "vidov_trem_mode"), 1.0f); // Funk Swirl's harmonic tremolo
}
} // namespace
