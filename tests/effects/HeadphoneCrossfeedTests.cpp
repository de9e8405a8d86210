/*
 * Checks the crossfeed in two ways: with only the left channel fed, the right output is compared
 * sample by sample with a delayed, scaled one-pole low-pass of the processed left, and the left
 * gain is compared with 0.85 times a cookbook dip and shelf.
 */
#include <gtest/gtest.h>

#include "CookbookReference.h"
#include "effects/HeadphoneCrossfeed.h"

using namespace rigforge;
using namespace rigforge::test;

class HeadphoneCrossfeedRates : public ::testing::TestWithParam<double>
{
};

TEST_P (HeadphoneCrossfeedRates, OtherSideGets15PercentLowPassedAndAQuarterMillisecondLate)
{
    // Left alone: the left ear hears EQ(0.85·L) and the right ear EQ(0.15·delay(lowpass(L))).
    // Both ears share the same EQ, so right = (0.15 / 0.85)·delay(lowpass(left)) exactly.
    const double fs = GetParam();
    // Truncates: 44.1 kHz gives 11.025 → 11 samples, 48 kHz gives 12, 96 kHz gives 24.
    const int delay = (int) (0.00025 * fs);
    const double w = 2.0 * kPi * 650.0 / fs;
    // At 48 kHz, w ≈ 0.0851, so c ≈ 0.0784.
    const double c = w / (1.0 + w);

    HeadphoneCrossfeed crossfeed;
    crossfeed.prepare (fs);
    EXPECT_EQ (crossfeed.delaySamples(), delay);

    const int length = 4096;
    auto left = whiteNoise (length, 2, 0.5f);
    std::vector<float> right ((size_t) length, 0.0f);
    crossfeed.process (left.data(), right.data(), length);

    double lowPassed = 0.0;
    std::vector<double> expected ((size_t) length, 0.0);
    for (int i = 0; i < length; ++i)
    {
        lowPassed += c * (left[(size_t) i] - lowPassed);
        // Samples that the delay pushes past the end are dropped, and the first `delay` entries
        // stay zero.
        if (i + delay < length)
            expected[(size_t) (i + delay)] = 0.15 / 0.85 * lowPassed;
    }
    for (int i = 0; i < length; ++i)
        ASSERT_NEAR (right[(size_t) i], expected[(size_t) i], 2.0e-5) << "sample " << i;
    EXPECT_EQ (right[(size_t) delay - 1], 0.0f) << "nothing crosses before the delay";
}

INSTANTIATE_TEST_SUITE_P (SampleRates, HeadphoneCrossfeedRates, ::testing::Values (44100.0, 48000.0, 96000.0));

TEST (HeadphoneCrossfeed, OwnSideKeeps85PercentThroughTheDipAndShelf)
{
    const double fs = 48000.0;
    const auto dip = cookbookPeaking (fs, 320.0, -1.0, alphaForQ (cookbookW (320.0, fs), 0.9));
    const auto shelf = cookbookHighShelf (fs, 5500.0, -1.5, alphaForQ (cookbookW (5500.0, fs), 0.7071));

    for (double f : { 100.0, 320.0, 1000.0, 5500.0, 12000.0 })
    {
        HeadphoneCrossfeed crossfeed;
        crossfeed.prepare (fs);
        std::vector<float> right (256);
        auto leftOnly = [&] (float* x, int n) {
            // `right` holds 256 floats, which is measureResponse's default block size, so each
            // block fits; clearing it keeps the right input silent.
            std::fill (right.begin(), right.end(), 0.0f);
            crossfeed.process (x, right.data(), n);
        };
        const double measured = measureGainDb (leftOnly, f, fs);
        // The stages multiply, so their dB gains add.
        const double expected = toDb (0.85) + dip.magnitudeDb (f, fs) + shelf.magnitudeDb (f, fs);
        EXPECT_NEAR (measured, expected, 0.01) << f << " Hz";
    }
}
