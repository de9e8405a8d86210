// The audio thread's side of scenes: the output follows the selected scene's trims, and playing
// through scene changes allocates nothing.

#include <gtest/gtest.h>

#include "content/ContentTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
/** RMS of the left output over the last 200 ms of a 600 ms, -30 dBFS sine (the 50 ms trim ramp is long over). */
double settledOutputRms (ProcessorHarness& harness)
{
    const int length = (int) (0.6 * harness.sampleRate());
    const auto out = harness.run (sine (440.0, harness.sampleRate(), length, 0.0316f));
    const int tail = (int) (0.2 * harness.sampleRate());
    return rmsOf (out[0].data() + length - tail, tail);
}

TEST (SceneOutput, theSelectedScenesTrimAndMatchTrimAddUp)
{
    ProcessorHarness harness;
    harness.disableDefaultEffects();
    const double reference = settledOutputRms (harness); // "Custom" with a 0 dB custom trim

    auto& trims = harness.processor().getRigState().sceneTrims;
    trims.sceneTrim (8)->store (4.0f);
    trims.matchTrim (8)->store (2.0f);
    harness.set ("scene_preset", 8.0f); // user slot 2 holds no data, so no pedal changes
    const double trimmed = settledOutputRms (harness);

    EXPECT_NEAR (toDb (trimmed / reference), 6.0, 0.01);
}

TEST (SceneOutput, playingThroughSceneChangesAllocatesNothing)
{
    ProcessorHarness harness (48000.0, 128);
    auto& processor = harness.processor();
    const auto signal = pluckedString (82.41, 48000.0, 128);

    for (int scene = 0; scene <= 14; ++scene)
    {
        processor.setScenePreset (scene); // message thread
        tickUntilSceneSettled (processor);
        processor.getRigState().sceneTrims.matchTrim (std::max (scene, 1))->store (1.5f);

        for (int i = 0; i < 8; ++i)
        {
            const ScopedAllocationCount allocations;
            harness.playBlock (signal.data(), 128);
            EXPECT_EQ (allocations.count(), 0u) << "scene " << scene << ", block " << i;
        }
    }
}
} // namespace
