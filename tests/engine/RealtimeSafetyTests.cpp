// The audio thread allocates nothing in steady state: every stage that runs in processBlock is
// covered here as it joins the chain.

#include <gtest/gtest.h>

#include "content/assets/AssetTestSupport.h"
#include "content/parameters/ParameterIds.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

size_t allocationsDuringSteadyState (ProcessorHarness& harness, int blocks)
{
    const auto tone = sine (220.0, harness.sampleRate(), harness.blockSize() * blocks, 0.3f);
    harness.runSilence (8);

    ScopedAllocationCount allocations;
    for (int b = 0; b < blocks; ++b)
        harness.playBlock (tone.data() + b * harness.blockSize(), harness.blockSize());
    return allocations.count();
}

TEST (RealtimeSafety, DefaultChainAllocatesNothing)
{
    for (int blockSize : { 32, 256, 4096 })
    {
        ProcessorHarness harness (48000.0, blockSize);
        EXPECT_EQ (allocationsDuringSteadyState (harness, 64), 0u) << "block " << blockSize;
    }
}

TEST (RealtimeSafety, TunerAndEveryPedalOnAllocatesNothing)
{
    ProcessorHarness harness (44100.0, 128);
    for (const char* id : { ParamIDs::tunerOn, ParamIDs::compOn, ParamIDs::katanaOn, ParamIDs::bbOn, ParamIDs::klonOn,
                            ParamIDs::aquaOn, ParamIDs::chorusOn, ParamIDs::biampOn, ParamIDs::hpMode, ParamIDs::deep,
                            ParamIDs::bright })
        harness.set (id, 1.0f);
    harness.set (ParamIDs::noiseGate, 0.5f);
    harness.set (ParamIDs::bloom, 0.5f);
    harness.set (ParamIDs::eqLow, 3.0f);
    harness.set (ParamIDs::cabVoice, 2.0f);
    harness.prepare();
    EXPECT_EQ (allocationsDuringSteadyState (harness, 200), 0u);
}

/** Loads through the processor's own load threads, as the player does. */
void loadAndWait (ProcessorHarness& harness, const std::function<void (RigforgeAudioProcessor&)>& load)
{
    load (harness.processor());
    ASSERT_TRUE (harness.processor().waitForAssetLoads (20000));
}

TEST (RealtimeSafety, ModelsAndCabinetsAllocateNothing)
{
    TemporaryFolder folder;
    const auto lstm = writeModel (folder.file ("lstm.nam"), smallLstmDocument());
    const auto lstmAt48k = writeModel (folder.file ("lstm48.nam"), smallLstmDocument (48000.0));
    const auto cabAt48k = writeModel (folder.file ("cab48.nam"), identityModelDocument (48000.0));
    const auto response = writeFloatWav (folder.file ("cab.wav"), whiteNoise (3000, 5, 0.3f), 48000);

    const struct
    {
        const char* name;
        double rate;
        int block;
        std::function<void (RigforgeAudioProcessor&)> load;
    } rigs[] = {
        { "model at the host rate", 48000.0, 64, [&] (auto& p) { p.loadModelAsync (lstm.getFullPathName(), {}, false); } },
        { "resampled model", 44100.0, 128, [&] (auto& p) { p.loadModelAsync (lstmAt48k.getFullPathName(), {}, false); } },
        { "resampled model, impulse response", 44100.0, 512,
          [&] (auto& p) {
              p.loadModelAsync (lstmAt48k.getFullPathName(), {}, false);
              p.loadIrAsync (response.getFullPathName(), {}, false, true);
          } },
        { "resampled model and cabinet model", 44100.0, 32,
          [&] (auto& p) {
              p.loadModelAsync (lstmAt48k.getFullPathName(), {}, false);
              p.loadCabNamAsync (cabAt48k.getFullPathName(), {}, false, true);
          } },
    };
    for (const auto& rig : rigs)
    {
        ProcessorHarness harness (rig.rate, rig.block);
        harness.runSilence (2);
        loadAndWait (harness, rig.load);

        // The block that takes the new objects (and switches the converters to their rates) too.
        juce::AudioBuffer<float> buffer (2, rig.block);
        buffer.clear(); // a new buffer holds whatever the memory held
        ScopedAllocationCount arrival;
        harness.processBlock (buffer);
        EXPECT_EQ (arrival.count(), 0u) << rig.name << ", first block";

        EXPECT_EQ (allocationsDuringSteadyState (harness, 200), 0u) << rig.name;
    }
}
} // namespace
