// The audio thread allocates nothing in steady state: every stage that runs in processBlock is
// covered here as it joins the chain.

#include <gtest/gtest.h>

#include "engine/ParameterIds.h"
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
    juce::AudioBuffer<float> buffer (2, harness.blockSize());
    for (int warmUp = 0; warmUp < 8; ++warmUp)
        harness.processBlock (buffer);

    ScopedAllocationCount allocations;
    for (int b = 0; b < blocks; ++b)
    {
        buffer.copyFrom (0, 0, tone.data() + b * harness.blockSize(), harness.blockSize());
        buffer.copyFrom (1, 0, tone.data() + b * harness.blockSize(), harness.blockSize());
        harness.processBlock (buffer);
    }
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
} // namespace
