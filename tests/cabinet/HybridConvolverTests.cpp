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
                                           ExactnessCase { 2049, 512 }, ExactnessCase { 4097, 100 }, ExactnessCase { 8193, 1024 },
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
        { 2049, 1537, { { 512, 3 }, { 1024, 1 } } },
        { 4096, 3584, { { 512, 3 }, { 1024, 2 } } },
        { 4097, 3585, { { 512, 3 }, { 1024, 2 }, { 2048, 1 } } },
        { 48000, 47488, { { 512, 3 }, { 1024, 2 }, { 2048, 22 } } },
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

/** One second of response at 48 kHz, and enough input for it to act in full, with the reference
    computed once (it takes a moment). */
struct OneSecondCase
{
    std::vector<float> response = whiteNoise (48000, 31u);
    std::vector<float> input = whiteNoise (48000 + 6 * 2048 + 333, 32u);
    std::vector<double> expected = directConvolution (input, response);
};

const OneSecondCase& oneSecondCase()
{
    static const OneSecondCase instance;
    return instance;
}

TEST (HybridConvolver, OneSecondResponseMatchesDirectConvolutionAtFixedBlockSizes)
{
    // Single-precision rounding of the transforms (4096 points at most) and of the sums over up to
    // 27 partitions stays near 1e-6 of the output's peak for white noise; 1e-5 leaves room for the
    // worst sample while a misplaced, missing or doubled block of any partition (an error of the
    // order of the output itself) fails by five orders of magnitude.
    const auto& c = oneSecondCase();
    for (const int blockSize : { 1, 7, 32, 64, 512 })
    {
        SCOPED_TRACE (blockSize);
        HybridConvolver convolver;
        convolver.prepare (c.response.data(), (int) c.response.size(), blockSize);
        std::vector<float> output (c.input.size());
        for (size_t start = 0; start < c.input.size(); start += (size_t) blockSize)
        {
            const int n = (int) std::min ((size_t) blockSize, c.input.size() - start);
            convolver.process (c.input.data() + start, output.data() + start, n);
        }
        EXPECT_LT (relativeError (output, c.expected), 1e-5);
    }
}

TEST (HybridConvolver, NoSmallBlockDoesAWholeLevelsWorkAtOnce)
{
    // Counted per process call over many cycles of the largest level: at most two transforms
    // (the first level's newest block, due at its boundary), and the largest level's job of a
    // transform, 22 products and an inverse transform never in one call, nor most of it.
    const auto& c = oneSecondCase();
    for (const int blockSize : { 32, 64 })
    {
        SCOPED_TRACE (blockSize);
        HybridConvolver convolver;
        convolver.prepare (c.response.data(), (int) c.response.size(), blockSize);
        const auto& levels = convolver.getLevels();
        ASSERT_EQ (levels.size(), 3u);
        const auto& largest = levels.back();
        ASSERT_EQ (largest.getUnitsPerJob(), 24);

        auto transforms = [&] {
            std::int64_t sum = 0;
            for (const auto& level : levels)
                sum += level.getTransformsRun();
            return sum;
        };
        std::int64_t mostTransforms = 0, mostLargestUnits = 0;
        std::vector<float> output ((size_t) blockSize);
        for (size_t start = 0; start + (size_t) blockSize <= c.input.size(); start += (size_t) blockSize)
        {
            const auto transformsBefore = transforms();
            const auto largestBefore = largest.getUnitsRun();
            convolver.process (c.input.data() + start, output.data(), blockSize);
            mostTransforms = std::max (mostTransforms, transforms() - transformsBefore);
            mostLargestUnits = std::max (mostLargestUnits, largest.getUnitsRun() - largestBefore);
        }
        // Every job ran whole: one per boundary of the largest level after its first, and part
        // of the job the last boundary began.
        const auto boundaries = (std::int64_t) (c.input.size() / (size_t) blockSize * (size_t) blockSize / 2048);
        EXPECT_GE (largest.getUnitsRun(), (boundaries - 1) * 24);
        EXPECT_LT (largest.getUnitsRun(), boundaries * 24);
        EXPECT_LE (mostTransforms, 2);
        EXPECT_GE (mostTransforms, 1);
        EXPECT_LE (mostLargestUnits, 4);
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
