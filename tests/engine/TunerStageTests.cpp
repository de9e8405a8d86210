// The tuner in the processor: analysis of the raw input while `tuner_on` is set, the readout for
// the tuner display, frozen values while it is off, the reset by prepareToPlay, and no allocation.

#include <gtest/gtest.h>

#include "content/parameters/ParameterIds.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

namespace rigforge::test
{
namespace
{
constexpr double kRate = 48000.0;

std::vector<float> a2 (double seconds, float amplitude = 0.3f)
{
    return sine (110.0, kRate, (int) (seconds * kRate), amplitude);
}

TEST (TunerStage, ReadoutShowsTheNoteOfTheRawInput)
{
    // 100 Hz: 35 cents above G2 (43); blocks of exactly one period make the block level exact.
    const double midi = 69.0 + 12.0 * std::log2 (100.0 / 440.0);
    for (int inputs : { 1, 2 })
    {
        ProcessorHarness harness (kRate, 480, inputs, 2);
        harness.set (ParamIDs::tunerOn, 1.0f);
        harness.set (ParamIDs::input, -24.0f); // the tuner listens before the input gain
        harness.prepare();
        harness.run (sine (100.0, kRate, (int) kRate, 0.3f));

        const auto readout = harness.processor().getTunerReadout();
        EXPECT_TRUE (readout.tunerOn);
        EXPECT_TRUE (readout.noteValid);
        EXPECT_EQ (readout.note, 43);
        EXPECT_NEAR (readout.cents, (midi - 43.0) * 100.0, 0.5);
        EXPECT_GT (readout.confidence, 0.99f);
        EXPECT_NEAR (readout.levelDb, toDb (0.3 / std::sqrt (2.0)), 0.01);
    }
}

TEST (TunerStage, NothingIsUpdatedWhileTheTunerIsOff)
{
    ProcessorHarness harness (kRate, 256);
    const int analysesBefore = harness.processor().getTunerAnalysisCount();
    harness.run (a2 (0.5));
    auto readout = harness.processor().getTunerReadout();
    EXPECT_FALSE (readout.tunerOn);
    EXPECT_FALSE (readout.noteValid);
    EXPECT_EQ (readout.note, -1);
    EXPECT_EQ (readout.levelDb, -120.0f);
    EXPECT_EQ (harness.processor().getTunerAnalysisCount(), analysesBefore);

    harness.set (ParamIDs::tunerOn, 1.0f);
    harness.run (a2 (0.5));
    const auto on = harness.processor().getTunerReadout();
    ASSERT_EQ (on.note, 45);
    EXPECT_GT (harness.processor().getTunerAnalysisCount(), analysesBefore + 5);

    // Switched off, the read-outs keep their values whatever is played.
    harness.set (ParamIDs::tunerOn, 0.0f);
    harness.run (sine (196.0, kRate, (int) kRate, 0.3f));
    readout = harness.processor().getTunerReadout();
    EXPECT_FALSE (readout.tunerOn);
    EXPECT_EQ (readout.note, on.note);
    EXPECT_EQ (readout.cents, on.cents);
    EXPECT_EQ (readout.confidence, on.confidence);
    EXPECT_EQ (readout.levelDb, on.levelDb);
}

TEST (TunerStage, PrepareToPlayClearsTheReadouts)
{
    ProcessorHarness harness (kRate, 256);
    harness.set (ParamIDs::tunerOn, 1.0f);
    harness.run (a2 (0.5));
    ASSERT_TRUE (harness.processor().getTunerReadout().noteValid);

    harness.prepare();
    const auto readout = harness.processor().getTunerReadout();
    EXPECT_TRUE (readout.tunerOn);
    EXPECT_FALSE (readout.noteValid);
    EXPECT_EQ (readout.note, -1);
    EXPECT_EQ (readout.cents, 0.0f);
    EXPECT_EQ (readout.confidence, 0.0f);
    EXPECT_EQ (readout.levelDb, -120.0f);

    // The ring was cleared too: the first analysis waits for 4096 new samples.
    const int analyses = harness.processor().getTunerAnalysisCount();
    harness.run (a2 (4000.0 / kRate));
    EXPECT_EQ (harness.processor().getTunerAnalysisCount(), analyses);
}

TEST (TunerStage, AnalysisAllocatesNothing)
{
    for (int blockSize : { 32, 512 })
    {
        ProcessorHarness harness (kRate, blockSize);
        harness.set (ParamIDs::tunerOn, 1.0f);
        harness.run (a2 (0.2)); // past the first blocks

        const auto note = a2 (1.0);
        const int before = harness.processor().getTunerAnalysisCount();
        std::size_t allocations = 0;
        for (int start = 0; start + blockSize <= (int) note.size(); start += blockSize)
        {
            const ScopedAllocationCount count;
            harness.playBlock (note.data() + start, blockSize);
            allocations += count.count();
        }
        EXPECT_EQ (allocations, 0u) << blockSize;
        EXPECT_GE (harness.processor().getTunerAnalysisCount() - before, 23) << blockSize;
    }
}
} // namespace
} // namespace rigforge::test
