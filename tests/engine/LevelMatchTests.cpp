// "Match Level" through the whole chain: reference and target captures on scenes whose trims
// differ by a known amount, saving, cancelling, resetting, and the player's status messages.

#include <gtest/gtest.h>

#include "content/parameters/ParameterIds.h"
#include "support/AllocationCounter.h"
#include "support/ConsoleCapture.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

namespace rigforge::test
{
namespace
{
constexpr double kRate = 48000.0;
// User slots without data: selecting them changes no pedal, only the trims below.
constexpr int kLoudScene = 7, kQuietScene = 9, kHotScene = 10;
// The loud and quiet trims differ by 4.8 − (−4.5) = 9.3 dB, the match the tests expect; the hot
// trim drives the 20 dB limit cases.
constexpr float kLoudTrimDb = 4.8f, kQuietTrimDb = -4.5f, kHotTrimDb = 8.0f;

class LevelMatchTest : public testing::Test
{
protected:
    // Default effects, the EQ, the gate and the post-NAM expander are switched off so that the
    // scene trims are the only difference between scenes; the trims are stored before prepare.
    LevelMatchTest()
    {
        harness.disableDefaultEffects();
        harness.set (ParamIDs::eqOn, 0.0f);
        harness.set (ParamIDs::noiseGate, 0.0f);
        auto& rig = processor().getRigState();
        rig.settings.postNamExpanderEnabled.store (0);
        rig.sceneTrims.sceneTrim (kLoudScene)->store (kLoudTrimDb);
        rig.sceneTrims.sceneTrim (kQuietScene)->store (kQuietTrimDb);
        rig.sceneTrims.sceneTrim (kHotScene)->store (kHotTrimDb);
        harness.prepare();
    }

    RigforgeAudioProcessor& processor() { return harness.processor(); }
    SceneTrims& trims() { return processor().getRigState().sceneTrims; }
    juce::String status() { return processor().getStatusMessage(); }

    /** Selects a scene and lets its trim settle (50 ms ramp). */
    void selectScene (int scene)
    {
        harness.set (ParamIDs::scenePreset, (float) scene);
        // 40 silent blocks of 256 samples, about 213 ms, well past the 50 ms ramp.
        harness.runSilence (40);
    }

    std::vector<std::vector<float>> play (double seconds, float amplitude)
    {
        return harness.run (sine (220.0, kRate, (int) (seconds * kRate), amplitude));
    }

    /** Output level of the left channel over the last half of a second of playing. */
    double outputLevelDb (float amplitude)
    {
        const auto out = play (1.0, amplitude);
        // Only the second half second is measured, so any start-up transient stays out of the RMS.
        const int half = (int) (kRate / 2);
        return toDb (rmsOf (out[0].data() + half, half));
    }

    // 2.5 s of playing outlasts the two-second capture, so the capture ends inside play.
    void captureOn (int scene, float amplitude)
    {
        selectScene (scene);
        processor().requestLevelMatch();
        play (2.5, amplitude);
    }

    ProcessorHarness harness { kRate, 256, 1, 2 };
};

TEST_F (LevelMatchTest, TwoScenesEndEquallyLoudAfterReferenceTargetAndSave)
{
    selectScene (kLoudScene);
    const double loudBefore = outputLevelDb (0.1f);
    selectScene (kQuietScene);
    const double quietBefore = outputLevelDb (0.1f);
    // Before matching, the scenes differ by the 9.3 dB between their trims.
    ASSERT_NEAR (loudBefore - quietBefore, kLoudTrimDb - kQuietTrimDb, 0.05);

    selectScene (kLoudScene);
    processor().requestLevelMatch();
    EXPECT_EQ (status(), "Match Level: waiting for reference signal...");
    play (2.5, 0.1f);
    const auto afterReference = processor().getLevelMatchStatus();
    ASSERT_TRUE (afterReference.referenceValid);
    EXPECT_EQ (afterReference.referenceScene, kLoudScene);
    // Mode 0 is idle once the reference capture has ended; mode 1 is seen while a reference
    // capture waits and mode 2 while a target capture runs.
    EXPECT_EQ (afterReference.mode, 0);
    EXPECT_EQ (status(), "Match Level: reference set (" + juce::String (afterReference.referenceLevelDb, 1) + " dB)");

    // The output gain comes after the measurement and must not matter.
    harness.set (ParamIDs::output, -6.0f);
    selectScene (kQuietScene);
    processor().requestLevelMatch();
    EXPECT_EQ (status(), "Match Level: waiting for target signal...");
    play (2.5, 0.1f);
    const float match = trims().matchTrim (kQuietScene)->load();
    // The quiet scene is matched by +9.3 dB even though the output was lowered by 6 dB in between.
    EXPECT_NEAR (match, kLoudTrimDb - kQuietTrimDb, 0.05);
    EXPECT_EQ (status(), "Match Level: match +" + juce::String (match, 2) + " dB");

    // Saving adds the match to the scene trim (−4.5 + 9.3 = 4.8 dB), zeroes the match and sets
    // saveRequested.
    processor().saveSceneMatch();
    EXPECT_EQ (trims().matchTrim (kQuietScene)->load(), 0.0f);
    EXPECT_NEAR (trims().sceneTrim (kQuietScene)->load(), kQuietTrimDb + match, 1e-5);
    EXPECT_EQ (status(), "Match Level: saved scene output +" + juce::String (kQuietTrimDb + match, 1) + " dB");
    EXPECT_TRUE (processor().getRigState().saveRequested.load());

    harness.set (ParamIDs::output, 0.0f);
    selectScene (kQuietScene);
    const double quietAfter = outputLevelDb (0.1f);
    selectScene (kLoudScene);
    // With the output back at 0 dB, the two scenes now end within 0.2 dB of each other.
    EXPECT_NEAR (quietAfter, outputLevelDb (0.1f), 0.2);
}

TEST_F (LevelMatchTest, CaptureCountsOnlyFromTheFirstLoudWindowAndWaitsInSilence)
{
    selectScene (kLoudScene);
    processor().requestLevelMatch();
    // Five seconds of silence: the capture keeps waiting and none of it counts.
    harness.runSilence ((int) (5 * kRate / 256));
    auto state = processor().getLevelMatchStatus();
    EXPECT_EQ (state.mode, 1);
    EXPECT_FALSE (state.playing);
    EXPECT_EQ (status(), "Match Level: waiting for reference signal...");

    play (0.5, 0.1f);
    EXPECT_TRUE (processor().getLevelMatchStatus().playing);
    EXPECT_EQ (status(), "Match Level: capturing reference...");
    // Two seconds from the window in which the playing began.
    play (1.35, 0.1f);
    EXPECT_FALSE (processor().getLevelMatchStatus().referenceValid);
    play (0.3, 0.1f);
    EXPECT_TRUE (processor().getLevelMatchStatus().referenceValid);
}

TEST_F (LevelMatchTest, ChangingTheSceneCancelsTheCapture)
{
    selectScene (kLoudScene);
    processor().requestLevelMatch();
    play (0.5, 0.1f);
    ASSERT_EQ (status(), "Match Level: capturing reference...");

    // One block after the scene change is enough for it to cancel the running capture.
    harness.set (ParamIDs::scenePreset, (float) kQuietScene);
    harness.runSilence (1);
    EXPECT_EQ (status(), "Match Level: capture cancelled, scene changed");
    const auto state = processor().getLevelMatchStatus();
    EXPECT_EQ (state.mode, 0);
    EXPECT_FALSE (state.playing);

    // Three more seconds of playing neither restart the capture nor replace the cancellation
    // message.
    play (3.0, 0.1f);
    EXPECT_EQ (status(), "Match Level: capture cancelled, scene changed");
    EXPECT_FALSE (processor().getLevelMatchStatus().referenceValid);
}

TEST_F (LevelMatchTest, RepeatingATargetCaptureKeepsTheScenesMatched)
{
    captureOn (kLoudScene, 0.1f);
    // The target scene already carries a 3 dB match; both new captures must still end at 9.3 dB,
    // so the existing match is not added on top.
    trims().matchTrim (kQuietScene)->store (3.0f); // an earlier, partial match
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        captureOn (kQuietScene, 0.1f);
        EXPECT_NEAR (trims().matchTrim (kQuietScene)->load(), kLoudTrimDb - kQuietTrimDb, 0.05) << attempt;
    }
}

TEST_F (LevelMatchTest, CapturingTheReferenceSceneAgainReplacesTheReference)
{
    captureOn (kLoudScene, 0.1f);
    const float first = processor().getLevelMatchStatus().referenceLevelDb;

    selectScene (kLoudScene);
    processor().requestLevelMatch();
    EXPECT_EQ (status(), "Match Level: waiting for reference signal...");
    play (2.5, 0.2f);
    // Twice the amplitude must give about 6.02 dB more, so the new reference replaces the first
    // one.
    EXPECT_NEAR (processor().getLevelMatchStatus().referenceLevelDb - first, toDb (2.0), 0.05);
}

// One limit case: scenes and amplitudes of the reference and target captures, and the status texts
// after capturing and after saving.
struct LimitCase
{
    const char* name;
    float referenceAmplitude;
    int referenceScene;
    float targetAmplitude;
    int targetScene;
    const char* matchMessage;
    const char* savedMessage;
};

class LevelMatchLimitTest : public LevelMatchTest, public testing::WithParamInterface<LimitCase>
{
};

TEST_P (LevelMatchLimitTest, MatchBeyond20dBStopsAtTheLimit)
{
    const auto& c = GetParam();
    captureOn (c.referenceScene, c.referenceAmplitude);
    captureOn (c.targetScene, c.targetAmplitude);
    EXPECT_EQ (status(), c.matchMessage);
    processor().saveSceneMatch();
    EXPECT_EQ (status(), c.savedMessage);
}

INSTANTIATE_TEST_SUITE_P (
    Limits, LevelMatchLimitTest,
    testing::Values (
        // 34 dB quieter on a scene 12.5 dB hotter: +21.5 dB needed; the saved trim 8 + 20 is limited too.
        LimitCase { "plus_20dB", 0.5f, kQuietScene, 0.01f, kHotScene, "Match Level: match +20.00 dB (limit reached)",
                    "Match Level: saved scene output +20.0 dB (limit reached)" },
        LimitCase { "minus_20dB", 0.01f, kHotScene, 0.5f, kQuietScene, "Match Level: match -20.00 dB (limit reached)",
                    "Match Level: saved scene output -20.0 dB (limit reached)" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (LevelMatchTest, RequestsAndSavesNeedASceneAndNoCaptureRunning)
{
    // Scene 0 counts as no scene: request and save are refused and the mode stays 0.
    selectScene (0);
    processor().requestLevelMatch();
    EXPECT_EQ (status(), "Match Level: select a scene first");
    processor().saveSceneMatch();
    EXPECT_EQ (status(), "Match Level: select a scene first");
    EXPECT_EQ (processor().getLevelMatchStatus().mode, 0);

    selectScene (kLoudScene);
    processor().saveSceneMatch();
    EXPECT_EQ (status(), "Match Level: nothing to save");
    // A match of 0.009 dB still counts as nothing to save, whereas a −0.02 dB match is saved.
    trims().matchTrim (kLoudScene)->store (0.009f);
    processor().saveSceneMatch();
    EXPECT_EQ (status(), "Match Level: nothing to save");

    processor().requestLevelMatch();
    // A second request while the first capture is pending is refused, and so is a save; the scene
    // trim keeps its value.
    processor().requestLevelMatch();
    EXPECT_EQ (status(), "Match Level: capture already in progress");
    processor().saveSceneMatch();
    EXPECT_EQ (status(), "Match Level: wait for capture to finish");
    EXPECT_EQ (trims().sceneTrim (kLoudScene)->load(), kLoudTrimDb);
}

TEST_F (LevelMatchTest, SaveMovesASmallNegativeMatchIntoTheSceneTrim)
{
    selectScene (kLoudScene);
    trims().matchTrim (kLoudScene)->store (-0.02f);
    processor().saveSceneMatch();
    EXPECT_NEAR (trims().sceneTrim (kLoudScene)->load(), kLoudTrimDb - 0.02f, 1e-5);
    // 4.8 − 0.02 = 4.78 dB is shown with one decimal as +4.8.
    EXPECT_EQ (status(), "Match Level: saved scene output +4.8 dB");
}

TEST_F (LevelMatchTest, ResetClearsTheSceneOrEverySceneAndTheReference)
{
    captureOn (kLoudScene, 0.1f);
    ASSERT_TRUE (processor().getLevelMatchStatus().referenceValid);
    trims().matchTrim (kQuietScene)->store (2.0f);
    trims().matchTrim (kHotScene)->store (-3.0f);

    selectScene (kQuietScene);
    // Reset on a scene zeroes only that scene's match, leaving the hot scene at −3 dB, and drops
    // the reference back to scene 0 and −120 dB.
    processor().resetSceneMatch();
    EXPECT_EQ (status(), "Match Level: reset scene match to +0.0 dB");
    EXPECT_EQ (trims().matchTrim (kQuietScene)->load(), 0.0f);
    EXPECT_EQ (trims().matchTrim (kHotScene)->load(), -3.0f);
    const auto state = processor().getLevelMatchStatus();
    EXPECT_FALSE (state.referenceValid);
    EXPECT_EQ (state.referenceScene, 0);
    EXPECT_EQ (state.referenceLevelDb, -120.0f);

    selectScene (0);
    // With no scene selected, reset clears the match of every scene, 1 to 14.
    processor().resetSceneMatch();
    EXPECT_EQ (status(), "Match Level: cleared all scene matches");
    for (int scene = 1; scene <= 14; ++scene)
        EXPECT_EQ (trims().matchTrim (scene)->load(), 0.0f) << scene;
}

TEST_F (LevelMatchTest, ResetDuringACaptureStopsIt)
{
    selectScene (kLoudScene);
    processor().requestLevelMatch();
    play (0.5, 0.1f);
    // A reset stops a running capture at once: mode 0, not playing, and later playing sets no
    // reference.
    processor().resetSceneMatch();
    EXPECT_EQ (processor().getLevelMatchStatus().mode, 0);
    EXPECT_FALSE (processor().getLevelMatchStatus().playing);

    play (3.0, 0.1f);
    EXPECT_EQ (status(), "Match Level: reset scene match to +0.0 dB");
    EXPECT_FALSE (processor().getLevelMatchStatus().referenceValid);

    processor().requestLevelMatch(); // a fresh start works
    EXPECT_EQ (status(), "Match Level: waiting for reference signal...");
}

TEST_F (LevelMatchTest, RestoringAStateForgetsTheReferenceAndTheCapture)
{
    captureOn (kLoudScene, 0.1f);
    juce::MemoryBlock state;
    processor().getStateInformation (state);

    selectScene (kQuietScene);
    processor().requestLevelMatch();
    play (0.5, 0.1f);
    // A target capture on the quiet scene is running when the saved state is restored.
    ASSERT_EQ (processor().getLevelMatchStatus().mode, 2);

    processor().setStateInformation (state.getData(), (int) state.getSize());
    const auto restored = processor().getLevelMatchStatus();
    EXPECT_FALSE (restored.referenceValid);
    EXPECT_EQ (restored.mode, 0);
    // After the restore, three seconds on the quiet scene must not complete the abandoned capture.
    harness.set (ParamIDs::scenePreset, (float) kQuietScene);
    play (3.0, 0.1f);
    EXPECT_EQ (trims().matchTrim (kQuietScene)->load(), 0.0f); // the old capture never finishes
}

TEST_F (LevelMatchTest, EveryOperationTellsTheScenePanelToRefresh)
{
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;
    auto& broadcaster = processor().getLevelMatchBroadcaster();
    // Each operation must queue exactly one change message, even when refused, as the save during
    // the running capture is; dispatchPendingMessages delivers it at once.
    broadcaster.addChangeListener (&counter);

    const std::function<void()> operations[] = { [&] { processor().requestLevelMatch(); },
                                                 [&] { processor().saveSceneMatch(); },
                                                 [&] { processor().resetSceneMatch(); } };
    for (const auto& operation : operations)
    {
        const int before = counter.count;
        operation();
        broadcaster.dispatchPendingMessages();
        EXPECT_EQ (counter.count, before + 1);
    }
    broadcaster.removeChangeListener (&counter);
}

TEST_F (LevelMatchTest, CaptureAllocatesNothingBetweenItsMessages)
{
    // The tuner is switched on so that its work is counted too.
    harness.set (ParamIDs::tunerOn, 1.0f);
    selectScene (kLoudScene);
    processor().requestLevelMatch();
    play (0.3, 0.1f); // past the "capturing" message

    const auto note = sine (220.0, kRate, 256 * 200, 0.1f);
    std::size_t allocations = 0;
    for (int block = 0; block < 200; ++block) // about 1.07 s: inside the two seconds
    {
        const ScopedAllocationCount count;
        harness.playBlock (note.data() + block * 256, 256);
        allocations += count.count();
    }
    EXPECT_EQ (allocations, 0u);
    // 0.3 + 1.07 ≈ 1.37 s is inside the two seconds, so the capture is still playing at the end.
    EXPECT_TRUE (processor().getLevelMatchStatus().playing);
}
TEST_F (LevelMatchTest, AWholeCaptureWithDebugLoggingAllocatesNothingAndItsNewsArriveOnTheMessageThread)
{
    // The audio thread queues the capture's messages and the debug lines as numbers; the message
    // thread turns them into text, in the order they happened.
    processor().setDebugLoggingEnabled (true);
    selectScene (kLoudScene);
    // Draining before the request leaves only the capture's notices and the debug lines for the
    // checks below.
    processor().tellAudioThreadNotices();
    processor().requestLevelMatch();

    const auto note = sine (220.0, kRate, 256 * 500, 0.1f);
    std::size_t allocations = 0;
    for (int block = 0; block < 500; ++block) // 2.7 s: the whole two-second capture
    {
        const ScopedAllocationCount count;
        harness.playBlock (note.data() + block * 256, 256);
        allocations += count.count();
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_TRUE (processor().getLevelMatchStatus().referenceValid);
    // The status still shows the request message: the queued notices change it only when the
    // message thread takes them.
    EXPECT_EQ (status(), "Match Level: waiting for reference signal...");

    ConsoleCapture console;
    // The drain runs under ConsoleCapture so its printed lines can be searched; the capturing line
    // must come before the reference-set line.
    processor().tellAudioThreadNotices();
    const auto printed = console.standardOutput();
    EXPECT_TRUE (status().startsWith ("Match Level: reference set (")) << status();
    const auto capturing = printed.find ("[Rigforge] Match Level: capturing reference...");
    const auto set = printed.find ("[Rigforge] Match Level: reference set (");
    ASSERT_NE (capturing, std::string::npos) << printed;
    ASSERT_NE (set, std::string::npos) << printed;
    EXPECT_LT (capturing, set);
    // The input is a sine of amplitude 0.1, hence an interface peak of −20.0 dB.
    EXPECT_NE (printed.find ("[Rigforge] Input debug iface peak -20.0 dB"), std::string::npos) << printed;
    EXPECT_NE (printed.find ("[Rigforge] Amp debug post amp peak "), std::string::npos) << printed;
}

TEST (AudioThreadNotices, KeepTheirOrderAndDropWhatDoesNotFit)
{
    AudioThreadNotices notices;
    int posted = 0;
    // The queue is filled past capacity; post returns false for each notice that does not fit, and
    // those are dropped.
    for (int i = 0; i < AudioThreadNotices::kCapacity + 5; ++i)
        posted += notices.post (LevelMatchNotice { LevelMatchNotice::Event::matched, (float) i }) ? 1 : 0;
    EXPECT_EQ (posted, AudioThreadNotices::kCapacity - 1); // one slot tells full from empty

    std::vector<float> taken;
    // takeAll hands notices over oldest first, so the levels come back as 0, 1, 2, … in posting
    // order.
    notices.takeAll ([&] (const AudioThreadNotice& n) { taken.push_back (std::get<LevelMatchNotice> (n).levelDb); });
    ASSERT_EQ ((int) taken.size(), posted);
    for (int i = 0; i < posted; ++i)
        EXPECT_EQ (taken[(size_t) i], (float) i);

    EXPECT_TRUE (notices.post (AmpDebugNotice {})); // room again
}
} // namespace
} // namespace rigforge::test
