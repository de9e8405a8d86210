// The convolution is exact and adds no latency: its output equals a direct-form convolution
// computed here in double precision, for response lengths on both sides of every partition
// boundary and for block sizes that change from block to block.

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

#include "cabinet/HybridConvolver.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"

namespace rigforge::test
{
namespace
{
/** y[i] = sum over j of h[j]·x[i − j], accumulated tap by tap in double precision. */
std::vector<double> directConvolution (const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<double> y (x.size(), 0.0);
    const auto n = x.size();
    for (size_t j = 0; j < h.size() && j < n; ++j)
    {
        const double tap = h[j];
        for (size_t i = j; i < n; ++i)
            y[i] += tap * x[i - j];
    }
    return y;
}

/** Largest difference relative to the reference's peak. */
double relativeError (const std::vector<float>& actual, const std::vector<double>& expected)
{
    double peak = 0.0, error = 0.0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        peak = std::max (peak, std::abs (expected[i]));
        error = std::max (error, std::abs (actual[i] - expected[i]));
    }
    return error / peak;
}

/** Runs the signal through in blocks of random sizes from 1 to `maximumBlock`. */
std::vector<float> convolveInRandomBlocks (HybridConvolver& convolver, const std::vector<float>& x, int maximumBlock,
                                           unsigned seed, bool inPlace = false)
{
    std::mt19937 random (seed);
    std::uniform_int_distribution<int> blockSize (1, maximumBlock);
    std::vector<float> y (x.size());
    if (inPlace)
        y = x;
    for (size_t start = 0; start < x.size();)
    {
        const int n = std::min (blockSize (random), (int) (x.size() - start));
        convolver.process (inPlace ? y.data() + start : x.data() + start, y.data() + start, n);
        start += (size_t) n;
    }
    return y;
}

struct ExactnessCase
{
    int responseLength;
    int capacity;
};

class HybridConvolverExactness : public testing::TestWithParam<ExactnessCase>
{
};

TEST_P (HybridConvolverExactness, MatchesDirectConvolutionForRandomBlockSizes)
{
    const auto [length, capacity] = GetParam();
    const auto response = whiteNoise (length, 11u + (unsigned) length);
    // Long enough for the whole response to act, and for every level to have run many blocks.
    const auto input = whiteNoise (length + 3 * 8192 + 1000, 5u);

    HybridConvolver convolver;
    convolver.prepare (response.data(), length, capacity);
    const auto output = convolveInRandomBlocks (convolver, input, capacity, (unsigned) length);

    EXPECT_LT (relativeError (output, directConvolution (input, response)), 1e-5);
}

INSTANTIATE_TEST_SUITE_P (ResponseLengths, HybridConvolverExactness,
                          testing::Values (ExactnessCase { 1, 512 }, ExactnessCase { 100, 512 }, ExactnessCase { 512, 512 },
                                           ExactnessCase { 513, 512 }, ExactnessCase { 2048, 256 },
                                           ExactnessCase { 2049, 512 }, ExactnessCase { 8193, 1024 },
                                           ExactnessCase { 10000, 64 }, ExactnessCase { 48000, 512 },
                                           ExactnessCase { 48000, 4096 }),
                          [] (const auto& testCase) {
                              return "taps" + std::to_string (testCase.param.responseLength) + "_capacity"
                                     + std::to_string (testCase.param.capacity);
                          });

TEST (HybridConvolver, SplitsTheResponseIntoADirectHeadAndGrowingPartitions)
{
    const struct
    {
        int length;
        int tail;
        std::vector<std::pair<int, int>> levels; // partition size, partitions
    } cases[] = {
        { 512, 0, {} },
        { 513, 1, { { 512, 1 } } },
        { 2048, 1536, { { 512, 3 } } },
        { 2049, 1537, { { 512, 3 }, { 2048, 1 } } },
        { 48000, 47488, { { 512, 3 }, { 2048, 3 }, { 8192, 5 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        const std::vector<float> response ((size_t) c.length, 0.1f);
        HybridConvolver convolver;
        convolver.prepare (response.data(), c.length, 128);
        EXPECT_EQ (convolver.getDirectLength(), std::min (c.length, 512));
        EXPECT_EQ (convolver.getTailLength(), c.tail);
        std::vector<std::pair<int, int>> levels;
        for (const auto& level : convolver.getLevels())
            levels.emplace_back (level.getPartitionSize(), level.getNumPartitions());
        EXPECT_EQ (levels, c.levels);
    }
}

TEST (HybridConvolver, AnEmptyResponseIsSilence)
{
    HybridConvolver convolver;
    convolver.prepare (nullptr, 0, 64);
    const auto input = whiteNoise (64, 14u);
    std::vector<float> output (64, 1.0f);
    convolver.process (input.data(), output.data(), 64);
    EXPECT_EQ (output, std::vector<float> (64, 0.0f));
}

TEST (HybridConvolver, InPlaceBlocksAndBlocksLongerThanTheCapacityStayExact)
{
    const auto response = whiteNoise (3000, 3u);
    const auto input = whiteNoise (30000, 4u);
    const auto expected = directConvolution (input, response);

    HybridConvolver inPlace;
    inPlace.prepare (response.data(), 3000, 300);
    EXPECT_LT (relativeError (convolveInRandomBlocks (inPlace, input, 300, 9u, true), expected), 1e-5);

    HybridConvolver small;
    small.prepare (response.data(), 3000, 16);
    EXPECT_LT (relativeError (convolveInRandomBlocks (small, input, 5000, 10u), expected), 1e-5);
}

TEST (HybridConvolver, ResetForgetsEverythingPlayedBefore)
{
    const auto response = whiteNoise (5000, 6u);
    const auto input = whiteNoise (20000, 7u);
    HybridConvolver convolver;
    convolver.prepare (response.data(), 5000, 256);

    convolveInRandomBlocks (convolver, whiteNoise (7777, 8u), 256, 1u);
    convolver.reset();
    EXPECT_LT (relativeError (convolveInRandomBlocks (convolver, input, 256, 2u), directConvolution (input, response)), 1e-5);
}

TEST (HybridConvolver, ProcessAllocatesNothing)
{
    const auto response = whiteNoise (48000, 12u);
    const auto input = whiteNoise (40000, 13u);
    std::vector<float> output (input.size());
    HybridConvolver convolver;
    convolver.prepare (response.data(), 48000, 512);

    std::mt19937 random (3);
    std::uniform_int_distribution<int> blockSize (1, 1200); // some blocks exceed the capacity
    const ScopedAllocationCount allocations;
    for (size_t start = 0; start + 1200 < input.size();)
    {
        const int n = blockSize (random);
        convolver.process (input.data() + start, output.data() + start, n);
        start += (size_t) n;
    }
    EXPECT_EQ (allocations.count(), 0u);
}
} // namespace
} // namespace rigforge::test
