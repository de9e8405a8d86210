#include <gtest/gtest.h>

#include "engine/EqStage.h"
#include "content/parameters/ParameterIds.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kFadeSamples = 480;  // 10 ms
constexpr int kMuteSamples = 576;  // 12 ms
constexpr float kDoublingDb = 6.0206f;
/** Half-way through a fade, the equal-power mix of 1 (dry) and 2 (wet): √0.5 + 2·√0.5. */
constexpr float kHalfFadeValue = 2.12132f;

/** Drives an EqStage exactly as the chain does, on a constant signal of 1, and records what the
    EQ did at each place: 1 where it is absent, 2 where it is fully on (master +6 dB). */
class EqStageRig
{
public:
    explicit EqStageRig (int blockSize) : n (blockSize)
    {
        params.eqMaster = kDoublingDb;
        buffers.allocate (4096);
        stage.prepare (kRate, params);
    }

    void runBlocks (int count)
    {
        for (int b = 0; b < count; ++b)
        {
            BlockContext context { n, kRate, (int) kRate, params, 2 };
            stage.beginBlock (context);
            runAt (EqPlace::beforeAmp, context, beforeAmp);
            runAt (EqPlace::afterCabinet, context, afterCabinet);
        }
    }

    int samplesSoFar() const { return (int) beforeAmp.size(); }

    ChainParameters params;
    EqStage stage;
    std::vector<float> beforeAmp, afterCabinet;

private:
    void runAt (EqPlace place, const BlockContext& context, std::vector<float>& trace)
    {
        std::fill (buffers.mono.begin(), buffers.mono.begin() + n, 1.0f);
        stage.processAt (place, buffers, context);
        trace.insert (trace.end(), buffers.mono.begin(), buffers.mono.begin() + n);
    }

    int n;
    ChainBuffers buffers;
};

int firstIndexFrom (const std::vector<float>& trace, int start, const std::function<bool (float)>& predicate)
{
    for (int i = start; i < (int) trace.size(); ++i)
        if (predicate (trace[(size_t) i]))
            return i;
    return -1;
}

bool allEqual (const std::vector<float>& trace, int from, int to, float value)
{
    for (int i = from; i < to; ++i)
        if (trace[(size_t) i] != value)
            return false;
    return true;
}
} // namespace

class EqStageMove : public ::testing::TestWithParam<int>
{
};

TEST_P (EqStageMove, FadesOutWaitsTwelveMillisecondsAndFadesInAtTheNewPlace)
{
    const int n = GetParam();
    EqStageRig rig (n);
    rig.runBlocks (4);
    ASSERT_TRUE (allEqual (rig.afterCabinet, 0, rig.samplesSoFar(), 2.0f));

    const int request = rig.samplesSoFar();
    rig.params.eqPosition = 1.0f; // "Pre-NAM"
    rig.runBlocks ((3 * kMuteSamples) / n + 8);
    const int end = rig.samplesSoFar();

    // Out over the 10 ms fade at the old place, then silent there for good.
    EXPECT_NEAR (rig.afterCabinet[(size_t) request + kFadeSamples / 2 - 1], kHalfFadeValue, 0.01f);
    EXPECT_TRUE (allEqual (rig.afterCabinet, request + kFadeSamples, end, 1.0f));

    // Nothing at the new place for at least 12 ms; then in over 10 ms, and fully on after that.
    const int arrival = firstIndexFrom (rig.beforeAmp, request, [] (float v) { return v != 1.0f; });
    ASSERT_GE (arrival, 0);
    EXPECT_GE (arrival - request, kMuteSamples);
    EXPECT_LE (arrival - request, kMuteSamples + n);
    EXPECT_EQ (arrival % n, 0) << "a move happens at a block boundary";
    EXPECT_NEAR (rig.beforeAmp[(size_t) arrival + kFadeSamples / 2 - 1], kHalfFadeValue, 0.01f);
    EXPECT_TRUE (allEqual (rig.beforeAmp, arrival + kFadeSamples, end, 2.0f));
    EXPECT_EQ (rig.stage.currentPlace(), EqPlace::beforeAmp);
}

/** Block sizes short enough for a second block to start inside the 12 ms muting period. */
class EqStageMoveBack : public ::testing::TestWithParam<int>
{
};

TEST_P (EqStageMoveBack, MovingBackWithinTheMutingPeriodStaysAtTheOldPlace)
{
    const int n = GetParam();

    EqStageRig rig (n);
    rig.runBlocks (4);
    const int request = rig.samplesSoFar();
    rig.params.eqPosition = 1.0f;
    rig.runBlocks (1);
    rig.params.eqPosition = 0.0f; // back to "Post-IR" while still muted
    rig.runBlocks ((3 * kMuteSamples) / n + 8);
    const int end = rig.samplesSoFar();

    EXPECT_TRUE (allEqual (rig.beforeAmp, 0, end, 1.0f)) << "the EQ never ran before the amplifier";
    const int returnAt = firstIndexFrom (rig.afterCabinet, request + kFadeSamples, [] (float v) { return v != 1.0f; });
    ASSERT_GE (returnAt, 0);
    EXPECT_GE (returnAt - request, kMuteSamples) << "the muting period still runs its course";
    EXPECT_TRUE (allEqual (rig.afterCabinet, returnAt + kFadeSamples, end, 2.0f));
    EXPECT_EQ (rig.stage.currentPlace(), EqPlace::afterCabinet);
    EXPECT_FALSE (rig.stage.isMovePending());
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, EqStageMove, ::testing::Values (32, 64, 256, 1024));
INSTANTIATE_TEST_SUITE_P (BlockSizes, EqStageMoveBack, ::testing::Values (32, 64, 256));

TEST (EqStage, SwitchingOffFadesAndThenSkipsTheEq)
{
    EqStageRig rig (128);
    rig.runBlocks (2);
    const int request = rig.samplesSoFar();
    rig.params.eqOn = 0.0f;
    rig.runBlocks (8);
    EXPECT_NEAR (rig.afterCabinet[(size_t) request + kFadeSamples / 2 - 1], kHalfFadeValue, 0.01f);
    EXPECT_TRUE (allEqual (rig.afterCabinet, request + kFadeSamples, rig.samplesSoFar(), 1.0f));
}

TEST (EqStage, PrepareStartsAtTheRequestedPlaceWithoutAMove)
{
    EqStageRig rig (64);
    rig.params.eqPosition = 1.0f;
    rig.stage.prepare (kRate, rig.params);
    rig.runBlocks (2);
    EXPECT_TRUE (allEqual (rig.beforeAmp, 0, rig.samplesSoFar(), 2.0f));
    EXPECT_TRUE (allEqual (rig.afterCabinet, 0, rig.samplesSoFar(), 1.0f));
}

TEST (EqStage, PositionMoveMutesTheEqInThePlayingChain)
{
    const int block = 64;
    ProcessorHarness harness (kRate, block);
    harness.disableDefaultEffects();
    harness.set (ParamIDs::eqMaster, kDoublingDb);
    harness.prepare();

    auto blockPeaks = [&] (int blocks) {
        const auto out = harness.run (sine (1000.0, kRate, blocks * block, 0.05f));
        std::vector<float> peaks;
        for (int b = 0; b < blocks; ++b)
            peaks.push_back (peakOf (out[0].data() + b * block, block));
        return peaks;
    };

    const auto steady = blockPeaks (40).back();
    harness.set (ParamIDs::eqPosition, 1.0f);
    const auto moving = blockPeaks (40);

    // Somewhere in the muting period the EQ is fully out (half the level), and it comes back.
    const float quietest = *std::min_element (moving.begin(), moving.end());
    EXPECT_NEAR (quietest / steady, 0.5f, 0.02f);
    EXPECT_NEAR (moving.back() / steady, 1.0f, 0.01f);
    // Still fully out 11 ms after the request (block 8 ends at 12 ms).
    EXPECT_NEAR (moving[8] / steady, 0.5f, 0.02f);
}
