// The front pedals inside the whole processor: wired into processBlock, and allocation-free on
// the audio thread while switches fade and knobs move (the steady state with every pedal on is
// covered by the real-time safety tests).

#include <gtest/gtest.h>

#include "content/parameters/ParameterIds.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
void switchOnEveryFrontPedal (ProcessorHarness& rig)
{
    for (const char* id : { ParamIDs::compOn, ParamIDs::katanaOn, ParamIDs::bbOn, ParamIDs::klonOn, ParamIDs::aquaOn })
        rig.set (id, 1.0f);
    rig.set (ParamIDs::noiseGate, 0.4f);
}

/** Processes one block of `signal` from `position` and counts its allocations. */
std::size_t countedBlock (ProcessorHarness& rig, const std::vector<float>& signal, size_t& position)
{
    const int n = rig.blockSize();
    if (position + (size_t) n > signal.size())
        position = 0;
    const float* block = signal.data() + position;
    position += (size_t) n;

    const ScopedAllocationCount allocations;
    rig.playBlock (block, n);
    return allocations.count();
}
} // namespace

// Fades, the drive order and the tone filters' recomputation all happen on the audio thread.
TEST (FrontPedalsChain, SwitchingAndTurningKnobsAllocatesNothing)
{
    ProcessorHarness rig (48000.0, 128);
    switchOnEveryFrontPedal (rig);
    rig.prepare();
    const auto signal = pluckedString (110.0, 48000.0, 48000);
    size_t position = 0;
    for (int i = 0; i < 8; ++i)
        countedBlock (rig, signal, position);

    const char* switches[] = { ParamIDs::compOn, ParamIDs::katanaOn, ParamIDs::bbOn, ParamIDs::klonOn, ParamIDs::aquaOn };
    const char* knobs[] = { ParamIDs::katanaBoost, ParamIDs::bbTone, ParamIDs::klonTreble, ParamIDs::aquaDelay, ParamIDs::compSustain };
    std::size_t allocations = 0;
    for (int round = 0; round < 40; ++round)
    {
        // Parameter changes come from the message thread and are not counted.
        rig.set (switches[round % 5], (round / 5) % 2 == 0 ? 0.0f : 1.0f);
        rig.set (knobs[round % 5], 0.1f + 0.02f * (float) round);
        rig.set (ParamIDs::driveOrder, (float) (round % 2));
        for (int block = 0; block < 3; ++block)
            allocations += countedBlock (rig, signal, position);
    }
    EXPECT_EQ (allocations, 0u);
}

TEST (FrontPedalsChain, KatanaAtVolumeZeroSilencesTheRig)
{
    ProcessorHarness rig (48000.0, 256);
    rig.disableDefaultEffects();
    rig.set (ParamIDs::katanaOn, 1.0f);
    rig.set (ParamIDs::katanaVolume, 0.0f);
    rig.prepare();
    const auto out = rig.run (sine (220.0, 48000.0, 9600, 0.5f));
    EXPECT_EQ (peakOf (out[0].data(), (int) out[0].size()), 0.0f);
    EXPECT_EQ (peakOf (out[1].data(), (int) out[1].size()), 0.0f);
}
