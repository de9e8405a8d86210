// The audio thread allocates nothing in steady state: every stage that runs in processBlock is
// covered here as it joins the chain.

#include <cmath>

#include <gtest/gtest.h>

#include "cabinet/LanczosResampler.h"
#include "content/assets/AssetTestSupport.h"
#include "content/parameters/ParameterIds.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"
#include "support/Waits.h"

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
    ASSERT_TRUE (harness.processor().waitForAssetLoads (rigforge::test::kLoadWaitMs));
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

/** The standard WaveNet: two arrays of ten layers (dilations 1...512, kernel 3), 16 then 8
    channels, a head of 8 then 1, with weights made here: 13802 of them, counted as
    rechannel + 10 x (dilated conv + bias, input mixin, 1x1 + bias) + head rechannel per array,
    then the head scale. */
nlohmann::json standardWaveNetDocument (double sampleRate)
{
    const auto dilations = nlohmann::json::array ({ 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 });
    const auto layerArray = [&] (int inputSize, int channels, int headSize, bool headBias) {
        return nlohmann::json { { "input_size", inputSize }, { "condition_size", 1 },  { "channels", channels },
                                { "head_size", headSize },   { "kernel_size", 3 },     { "dilations", dilations },
                                { "activation", "Tanh" },    { "gated", false },       { "head_bias", headBias } };
    };
    const auto arrayWeights = [] (int inputSize, int channels, int headSize, bool headBias) {
        return channels * inputSize + 10 * (3 * channels * channels + channels + channels + channels * channels + channels)
               + headSize * channels + (headBias ? headSize : 0);
    };
    const int count = arrayWeights (1, 16, 8, false) + arrayWeights (16, 8, 1, true) + 1;
    EXPECT_EQ (count, 13802);
    std::vector<float> weights ((size_t) count);
    for (size_t i = 0; i < weights.size(); ++i)
        weights[i] = 0.08f * (float) std::sin (0.7 * (double) i + 0.3); // small, so the layers stay out of saturation
    return { { "version", "0.5.4" },
             { "architecture", "WaveNet" },
             { "config", { { "layers", { layerArray (1, 16, 8, false), layerArray (16, 8, 1, true) } }, { "head", nullptr }, { "head_scale", 0.02 } } },
             { "weights", weights },
             { "sample_rate", sampleRate } };
}

/** Plays `blocks` blocks of a tone, counting only what processBlock itself does; `between` runs
    after each block, uncounted, as the message thread would run beside the audio thread. */
size_t allocationsWhilePlaying (ProcessorHarness& harness, int blocks, const std::function<void (int)>& between = {})
{
    const auto tone = sine (196.0, harness.sampleRate(), harness.blockSize(), 0.4f);
    juce::AudioBuffer<float> buffer (2, harness.blockSize());
    size_t total = 0;
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear(); // a buffer holds whatever the memory or the last block left in it
        buffer.copyFrom (0, 0, tone.data(), harness.blockSize());
        {
            ScopedAllocationCount count;
            harness.processBlock (buffer);
            total += count.count();
        }
        if (between)
            between (b);
    }
    return total;
}

TEST (RealtimeSafety, StandardWaveNetAndOneSecondResponseAllocateNothing)
{
    TemporaryFolder folder;
    const auto waveNet = writeModel (folder.file ("standard.nam"), standardWaveNetDocument (48000.0));
    const auto response = writeFloatWav (folder.file ("long room.wav"), whiteNoise (48000, 11, 0.05f), 48000);
    for (const double rate : { 48000.0, 44100.0 }) // at the model's rate, and converted
    {
        ProcessorHarness harness (rate, 256);
        harness.runSilence (2);
        loadAndWait (harness, [&] (auto& p) {
            p.loadModelAsync (waveNet.getFullPathName(), {}, false);
            p.loadIrAsync (response.getFullPathName(), {}, false, true);
        });
        EXPECT_EQ (allocationsWhilePlaying (harness, 120), 0u) << rate;
    }
}

TEST (RealtimeSafety, RepeatedSwapsWhileHousekeepingRunsAllocateNothing)
{
    TemporaryFolder folder;
    const std::vector<juce::File> models { writeModel (folder.file ("a.nam"), smallLstmDocument (48000.0)),
                                           writeModel (folder.file ("b.nam"), identityModelDocument (44100.0)),
                                           writeModel (folder.file ("c.nam"), smallLstmDocument()) };
    const std::vector<juce::File> responses { writeFloatWav (folder.file ("a.wav"), whiteNoise (2000, 3, 0.2f), 48000),
                                              writeFloatWav (folder.file ("b.wav"), whiteNoise (6000, 4, 0.2f), 44100) };
    ProcessorHarness harness (48000.0, 128);
    harness.processor().setDebugLoggingEnabled (true);
    harness.runSilence (2);

    // Loads publish from their threads while the blocks play; every few blocks the housekeeping
    // tick releases what was replaced, writes the debug lines and saves.
    int loadsStarted = 0;
    const auto played = allocationsWhilePlaying (harness, 400, [&] (int block) {
        if (block % 25 == 0)
        {
            auto& p = harness.processor();
            p.loadModelAsync (models[(size_t) loadsStarted % models.size()].getFullPathName(), {}, false);
            p.loadIrAsync (responses[(size_t) loadsStarted % responses.size()].getFullPathName(), {}, false, true);
            ++loadsStarted;
        }
        if (block % 5 == 0)
            harness.processor().runHousekeepingTick();
    });
    EXPECT_EQ (played, 0u);
    EXPECT_TRUE (harness.processor().waitForAssetLoads (rigforge::test::kLoadWaitMs));
    EXPECT_EQ (allocationsWhilePlaying (harness, 20), 0u) << "after the last swap";
    harness.processor().runHousekeepingTick();
}

TEST (RealtimeSafety, DebugLoggingAndLevelMatchCaptureAllocateNothing)
{
    TemporaryFolder folder;
    const auto model = writeModel (folder.file ("amp.nam"), smallLstmDocument (44100.0));
    ProcessorHarness harness (48000.0, 64);
    harness.runSilence (2);
    loadAndWait (harness, [&] (auto& p) { p.loadModelAsync (model.getFullPathName(), {}, false); });
    harness.processor().setDebugLoggingEnabled (true);

    harness.processor().requestLevelMatch(); // captures the reference over the next blocks
    const auto played = allocationsWhilePlaying (harness, 1500, [&] (int block) {
        if (block % 16 == 0)
            harness.processor().tellAudioThreadNotices();
    });
    EXPECT_EQ (played, 0u);
    harness.processor().tellAudioThreadNotices();
}

TEST (RealtimeSafety, ATruncatedModelRateIsToldFromTheMessageThread)
{
    TemporaryFolder folder;
    const auto model = writeModel (folder.file ("odd rate.nam"), identityModelDocument (44100.5));
    ProcessorHarness harness (48000.0, 128);
    harness.runSilence (2);
    loadAndWait (harness, [&] (auto& p) { p.loadModelAsync (model.getFullPathName(), {}, false); });
    harness.processor().tellAudioThreadNotices(); // whatever the load itself reported

    // The block that takes the model switches the converters to 44100 Hz: nothing is allocated
    // or written on the audio thread...
    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    testing::internal::CaptureStderr();
    size_t allocations = 0;
    {
        ScopedAllocationCount count;
        harness.processBlock (buffer);
        allocations = count.count();
    }
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ (allocations, 0u);

    // ...and the converters' lines appear, word for word, when the message thread tells them.
    testing::internal::CaptureStderr();
    harness.processor().tellAudioThreadNotices();
    const auto line = LanczosResampler::nonIntegerRateLine (44100.5) + "\n";
    EXPECT_EQ (line, "LanczosResampler: non-integer sample rate 44100.5, truncating\n");
    EXPECT_EQ (testing::internal::GetCapturedStderr(), line + line); // one per converter, as each wrote it
}
} // namespace
