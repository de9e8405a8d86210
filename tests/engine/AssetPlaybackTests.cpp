// The processor with its loaders: loaded assets reach the audio thread, and objects the loaders
// replace are never destroyed there.

#include <thread>

#include <gtest/gtest.h>

#include "content/assets/AssetTestSupport.h"
#include "content/assets/DefaultModel.h"
#include "content/assets/ReplacedObjects.h"
#include "engine/ModelStageHarness.h"
#include "content/parameters/ParameterIds.h"
#include "nam/DSP.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"
#include "support/Waits.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

// Copies the amplifier model pointer while holding the state lock, the same lock the swap test
// below takes while replacing the slot. The returned shared_ptr is an extra owner for as long as
// the caller keeps it.
std::shared_ptr<nam::DSP> installedAmp (RigforgeAudioProcessor& processor)
{
    auto& state = processor.getRigState();
    const StateLock::ScopedLockType lock (state.stateLock);
    return state.assets.ampModel;
}

// An ASSERT inside a helper returns only from the helper. A caller therefore keeps running after a
// timed-out load, and the failure is still recorded against the test.
void loadModelAndWait (RigforgeAudioProcessor& processor, const juce::File& file)
{
    processor.loadModelAsync (file.getFullPathName(), {}, false);
    ASSERT_TRUE (processor.waitForAssetLoads (rigforge::test::kLoadWaitMs));
}

// The order of steps decides each expectation. After model B loads and one housekeeping tick runs,
// A is still alive because no block has run since. After one block the audio thread drops A, but A
// sits in the retired list (count 1). Only the next housekeeping tick frees it.
TEST (AssetPlayback, AReplacedModelOutlivesTheAudioThreadsLastLookAtIt)
{
    TemporaryFolder folder;
    ProcessorHarness harness (48000.0, 128);
    auto& processor = harness.processor();
    loadModelAndWait (processor, writeModel (folder.file ("a.nam"), identityModelDocument()));
    harness.runSilence (4); // the amplifier slot now knows model A
    // Holding A weakly keeps the test from being an owner itself, so expired() shows exactly when
    // the last real owner is gone.
    const std::weak_ptr<nam::DSP> first = installedAmp (processor);

    loadModelAndWait (processor, writeModel (folder.file ("b.nam"), identityModelDocument()));
    processor.runHousekeepingTick();
    EXPECT_FALSE (first.expired()) << "the amplifier slot still compares against it";

    harness.runSilence (1); // the audio thread moves on to model B and lets go of A...
    EXPECT_FALSE (first.expired()) << "...without being the one to destroy it";
    EXPECT_EQ (processor.getRetiredObjectCount(), 1);

    processor.runHousekeepingTick();
    EXPECT_TRUE (first.expired());
    EXPECT_EQ (processor.getRetiredObjectCount(), 0);
}

/** Records the thread that destroys it. */
class TrackedModel : public nam::DSP
{
public:
    // Holds references, not copies, to the test's counter and thread id. Both are locals of the
    // test that outlive every model built in its loop.
    explicit TrackedModel (std::atomic<int>& destroyedOnAudioThread, const std::thread::id& audioThread)
        : nam::DSP (1, 1, -1.0), onAudioThread (destroyedOnAudioThread), audio (audioThread)
    {
    }
    // Counts a destruction only when it runs on the audio thread. A destruction on any other
    // thread leaves the counter alone, so a final count of 0 means no model died inside
    // processBlock.
    ~TrackedModel() override
    {
        if (std::this_thread::get_id() == audio)
            ++onAudioThread;
    }

private:
    std::atomic<int>& onAudioThread;
    const std::thread::id& audio;
};

// Runs 2000 swaps while a second thread plays 32-sample blocks without pause. Each displaced model
// is handed to `retired` and released from this thread. A destruction during processBlock would
// make the count nonzero.
TEST (AssetPlayback, ModelsSwappedWhileTheAudioRunsAreDestroyedElsewhere)
{
    ProcessorHarness harness (48000.0, 32);
    auto& processor = harness.processor();
    auto& state = processor.getRigState();
    std::atomic<int> destroyedOnAudioThread { 0 };
    std::thread::id audioThreadId;
    std::atomic<bool> running { true };
    RetiredObjects retired;

    // Each block starts from a cleared buffer and is processed until `running` drops to false.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 32);
        while (running.load())
        {
            buffer.clear();
            harness.processBlock (buffer);
        }
    });
    // Assigned after the thread starts, but before any model is built; each model reads it through
    // its stored reference.
    audioThreadId = audio.get_id();

    for (int swap = 0; swap < 2000; ++swap)
    {
        // `replaced` collects whatever the swap displaced, and retireInto hands it on. Only
        // releaseUnused, called here on the test thread, lets objects go.
        ReplacedObjects replaced;
        auto model = std::make_shared<TrackedModel> (destroyedOnAudioThread, audioThreadId);
        {
            const StateLock::ScopedLockType lock (state.stateLock);
            replaced.replaceAmpModel (state.assets, std::move (model));
        }
        replaced.retireInto (retired);
        retired.releaseUnused();
        // Yielding lets the audio thread run between swaps, so swaps interleave with blocks
        // instead of finishing before the first block.
        std::this_thread::yield();
    }
    // The thread is joined before the count is read, so every destructor the audio thread could
    // have run has already run.
    running = false;
    audio.join();
    EXPECT_EQ (destroyedOnAudioThread.load(), 0);
}

// What comes back after resetRig depends on whether the default model file exists. With it, a
// model is installed again. Without it, the slot is empty and the status reports the clear. Either
// way the scene preset parameter reads 1.
TEST (AssetPlayback, ResetRigGoesBackToTheFirstSceneAndSaysSo)
{
    TemporaryFolder folder;
    ProcessorHarness harness (48000.0, 128);
    auto& processor = harness.processor();
    loadModelAndWait (processor, writeModel (folder.file ("a.nam"), identityModelDocument ({}, "amp")));
    ASSERT_NE (installedAmp (processor), nullptr);

    processor.resetRig();
    processor.waitForAssetLoads (rigforge::test::kLoadWaitMs);
    EXPECT_EQ (installedAmp (processor) == nullptr, ! getDefaultModelFile().existsAsFile());
    EXPECT_EQ (processor.getParameterTree().getRawParameterValue (ParamIDs::scenePreset)->load(), 1.0f);
    if (! getDefaultModelFile().existsAsFile())
    {
        EXPECT_EQ (processor.getStatusMessage(), "Model and cab state cleared");
    }
}

// Both models scale by 0.5, so the chain sees 0.25 before auto-level. Gains are measured at 1 kHz
// over samples 24000 to 48000 and compared with a reference that has no models. For example, if
// levelGainDb were 6.02, the expected ratio would be 0.25 × 2.0 = 0.5.
TEST (AssetPlayback, ALoadedModelAndCabinetPlayInTheChain)
{
    TemporaryFolder folder;
    ProcessorHarness harness (48000.0, 256, 1, 2);
    harness.disableDefaultEffects();
    auto& processor = harness.processor();
    // Halves the signal; the cabinet model halves it again.
    loadModelAndWait (processor, writeModel (folder.file ("amp.nam"), linearModelDocument (0.0f, 0.5f)));
    processor.loadCabNamAsync (writeModel (folder.file ("cab.nam"), linearModelDocument (0.0f, 0.5f)).getFullPathName(), {}, false, true);
    ASSERT_TRUE (processor.waitForAssetLoads (rigforge::test::kLoadWaitMs));
    EXPECT_EQ (processor.getStatusMessage(), "Cab NAM loaded: cab.nam");

    // The same chain without the two models (cabinet type NAM with nothing loaded passes the signal).
    ProcessorHarness reference (48000.0, 256, 1, 2);
    reference.disableDefaultEffects();
    reference.processor().setCabMode (cabModeNam);

    const auto input = sine (1000.0, 48000.0, 48000, 0.25f);
    const double withModels = amplitudeAt (harness.run (input)[0], 1000.0, 48000.0, 24000, 48000);
    const double without = amplitudeAt (reference.run (input)[0], 1000.0, 48000.0, 24000, 48000);
    // Auto-level, re-run for the cabinet model, lifts the quartered signal by its stored gain.
    const float levelGainDb = processor.getRigState().assets.autoLevelGainDb.load();
    // A nonzero gain makes sure the 0.25 factor alone would fail, so the auto-level really
    // contributes to the check.
    EXPECT_NE (levelGainDb, 0.0f);
    EXPECT_NEAR (withModels / without, 0.25 * std::pow (10.0, levelGainDb / 20.0), 0.001);
}

// Starts from the isolated options with library folders switched on and pointed at `folder`. The
// restore test shows that a load then leaves a copy under Models in that folder.
ProcessorOptions withLibrary (const juce::File& folder)
{
    auto options = ProcessorOptions::isolated();
    options.useLibraryFolders = true;
    options.libraryDirectory = folder;
    return options;
}

// The first processor lives only inside its scope, so the restore runs on a fresh instance. The
// copy in the library resolves the first time. Once it is deleted, the restore reports a bookmark
// failure and leaves the model that was playing in place. The pending restore count returns to 0
// in both cases.
TEST (AssetPlayback, ARestoreLoadsItsModelAndReportsABookmarkThatNoLongerResolves)
{
    TemporaryFolder folder;
    const auto library = folder.file ("Library");
    juce::MemoryBlock saved;
    {
        RigforgeAudioProcessor first (withLibrary (library));
        loadModelAndWait (first, writeModel (folder.file ("in/amp.nam"), identityModelDocument()));
        first.getStateInformation (saved);
    }
    const auto copy = library.getChildFile ("Models/amp.nam");
    ASSERT_TRUE (copy.existsAsFile());

    RigforgeAudioProcessor restored (withLibrary (library));
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    ASSERT_TRUE (restored.waitForAssetLoads (rigforge::test::kLoadWaitMs));
    EXPECT_EQ (restored.getStatusMessage(), juce::String ("Model loaded: amp.nam") + kIdentityModelCal);
    EXPECT_EQ (restored.getRigState().restoreLoadsPending.load(), 0);
    ASSERT_NE (installedAmp (restored), nullptr);

    // Another session: the copy is gone, and another model plays when the old state comes back.
    copy.deleteFile();
    RigforgeAudioProcessor later (withLibrary (library));
    loadModelAndWait (later, writeModel (folder.file ("in/other.nam"), identityModelDocument()));
    const auto playing = installedAmp (later);
    later.setStateInformation (saved.getData(), (int) saved.getSize());
    ASSERT_TRUE (later.waitForAssetLoads (rigforge::test::kLoadWaitMs));
    EXPECT_TRUE (later.getStatusMessage().startsWith ("Model load failed: bookmark access denied (")) << later.getStatusMessage();
    EXPECT_EQ (installedAmp (later), playing);
    EXPECT_EQ (later.getRigState().restoreLoadsPending.load(), 0);
}
} // namespace
