#include <gtest/gtest.h>

#include "effects/BiampDoubler.h"
#include "support/Signals.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
struct StereoOut
{
    std::vector<float> left, right;
};

StereoOut runDoubler (BiampDoubler& doubler, const std::vector<float>& mono, int blockSize = 256, bool on = true)
{
    StereoOut out { mono, mono };
    for (int start = 0; start < (int) mono.size(); start += blockSize)
        doubler.process (out.left.data() + start, out.right.data() + start, std::min (blockSize, (int) mono.size() - start), on);
    return out;
}

std::vector<float> wetPart (const std::vector<float>& side, const std::vector<float>& dry)
{
    std::vector<float> wet (side.size());
    for (size_t i = 0; i < side.size(); ++i)
        wet[i] = side[i] - dry[i];
    return wet;
}

float largestStep (const std::vector<float>& x, int from)
{
    float largest = 0.0f;
    for (size_t i = (size_t) from + 1; i < x.size(); ++i)
        largest = std::max (largest, std::abs (x[i] - x[i - 1]));
    return largest;
}

std::vector<float> squareWave (int length, int halfPeriod, float level)
{
    std::vector<float> x ((size_t) length);
    for (int i = 0; i < length; ++i)
        x[(size_t) i] = (i / halfPeriod) % 2 == 0 ? level : -level;
    return x;
}
} // namespace

TEST (BiampDoubler, GainFallsFrom028To02632AsTheInputGetsLoud)
{
    // A square wave has a constant magnitude, so the envelope is exactly that magnitude and the
    // doubler is linear apart from its gain g = (1 − 0.06·min(env, 1)) × 0.28.
    const int length = 48000;
    const double fs = 48000.0;
    auto wetFor = [&] (float level) {
        BiampDoubler doubler;
        doubler.prepare (fs);
        const auto input = squareWave (length, 40, level);
        return wetPart (runDoubler (doubler, input).left, input);
    };

    const auto quiet = wetFor (1.0e-3f);
    const auto full = wetFor (1.0f);
    const auto hot = wetFor (2.0f);
    const double quietGain = (1.0 - 0.06 * 1.0e-3) * 0.28;
    const double fullGain = 0.94 * 0.28;

    const int settled = 4000;
    double largest = 0.0;
    for (int i = settled; i < length; ++i)
    {
        largest = std::max (largest, (double) std::abs (full[(size_t) i]));
        EXPECT_NEAR (full[(size_t) i], quiet[(size_t) i] * 1000.0 * fullGain / quietGain, 2.0e-4) << i;
        EXPECT_NEAR (hot[(size_t) i], 2.0f * full[(size_t) i], 2.0e-4) << i;
    }
    EXPECT_GT (largest, 0.1) << "the copies are there";
}

TEST (BiampDoubler, OutputRepeatsExactlyAfterPrepare)
{
    const auto input = whiteNoise (48000 * 6, 11, 0.3f); // long enough for both taps to jump
    BiampDoubler doubler;
    doubler.prepare (48000.0);
    const auto first = runDoubler (doubler, input);
    EXPECT_GE (doubler.spliceCount (BiampDoubler::tapB), 1);

    doubler.prepare (48000.0);
    const auto second = runDoubler (doubler, input, 100);
    EXPECT_EQ (first.left, second.left);
    EXPECT_EQ (first.right, second.right);
    EXPECT_NE (first.left, first.right);
}

class BiampDoublerSplice : public ::testing::TestWithParam<double>
{
};

TEST_P (BiampDoublerSplice, NoStepLargerThanTheSineItselfMakes)
{
    // Ten seconds of a steady 1 kHz sine: both taps drift and jump back at least once. The
    // copies may never step further from one sample to the next than a sine of their level does.
    const double fs = GetParam();
    const int length = (int) (fs * 10.0);
    const auto input = sine (1000.0, fs, length, 0.5f);

    BiampDoubler doubler;
    doubler.prepare (fs);
    const auto out = runDoubler (doubler, input);
    ASSERT_GE (doubler.spliceCount (BiampDoubler::tapA), 1);
    ASSERT_GE (doubler.spliceCount (BiampDoubler::tapB), 1);

    const int settled = (int) (0.1 * fs);
    const float dryStep = largestStep (input, settled);
    for (const auto* side : { &out.left, &out.right })
    {
        const float wetStep = largestStep (wetPart (*side, input), settled);
        EXPECT_LT (wetStep, 0.28f * dryStep * 1.1f) << "at " << fs << " Hz";
        EXPECT_GT (wetStep, 0.28f * dryStep * 0.3f) << "the copies are audible";
    }
}

TEST_P (BiampDoublerSplice, TapsStayBehindTheNewestSampleAndNearTheirStart)
{
    const double fs = GetParam();
    BiampDoubler doubler;
    doubler.prepare (fs);
    const double startA = 0.016 * fs, startB = 0.023 * fs;
    const double depthA = 0.0022 * fs, depthB = 0.0028 * fs;
    std::vector<float> left (64, 0.1f), right (64, 0.1f);

    double lowestB = 1.0e9, highestA = 0.0;
    for (int block = 0; block < (int) (fs * 12.0) / 64; ++block)
    {
        doubler.process (left.data(), right.data(), 64, true);
        lowestB = std::min (lowestB, doubler.tapDelaySamples (BiampDoubler::tapB));
        highestA = std::max (highestA, doubler.tapDelaySamples (BiampDoubler::tapA));
    }
    // Tap B runs fast and closes in on the newest sample; even at the LFO's peak it must read
    // at least the interpolator's two samples behind it.
    EXPECT_GT (lowestB - depthB, 3.0);
    EXPECT_GT (lowestB, startB * 0.05);
    // Tap A runs slow and falls behind, but never by more than its threshold's 28 % jitter allows.
    EXPECT_GT (highestA, startA + 100.0);
    EXPECT_LT (highestA, startA + 1.28 * std::max (512.0, 0.0034597371721322157 * fs * 4.8) + 2.0);
    EXPECT_LT (highestA + depthA, BiampDoubler::kRingSize - 3.0);
}

INSTANTIATE_TEST_SUITE_P (SampleRates, BiampDoublerSplice, ::testing::Values (22050.0, 44100.0, 48000.0, 96000.0));

TEST (BiampDoubler, SwitchedOnAgainItPlaysNothingFromBefore)
{
    const double fs = 48000.0;
    BiampDoubler doubler;
    doubler.prepare (fs);
    runDoubler (doubler, whiteNoise (24000, 5, 0.5f));        // on: the ring fills with noise
    const auto offInput = whiteNoise (4800, 6, 0.5f);
    const auto off = runDoubler (doubler, offInput, 256, false);
    EXPECT_EQ (off.left, offInput);
    EXPECT_EQ (off.right, offInput);

    const auto silenceAfter = runDoubler (doubler, std::vector<float> (4800, 0.0f));
    EXPECT_EQ (peakOf (silenceAfter.left.data(), 4800), 0.0f);
    EXPECT_EQ (peakOf (silenceAfter.right.data(), 4800), 0.0f);
}
