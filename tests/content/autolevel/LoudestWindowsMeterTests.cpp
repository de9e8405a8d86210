// The phrase level: mean of the six loudest 0.125 s windows, with hand-computed window levels.

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "content/autolevel/LoudestWindowsMeter.h"

namespace
{
using rigforge::autolevel::LoudestWindowsMeter;

/** Windows of `length` samples whose constant magnitudes are `amplitudes`, signs alternating. */
std::vector<float> constantWindows (const std::vector<float>& amplitudes, int length)
{
    std::vector<float> samples;
    for (const auto amplitude : amplitudes)
        for (int i = 0; i < length; ++i)
            samples.push_back (i % 2 == 0 ? amplitude : -amplitude);
    return samples;
}

double db (double amplitude)
{
    return 20.0 * std::log10 (amplitude);
}

TEST (LoudestWindowsMeter, WindowIsAnEighthOfASecondRoundedHalfAway)
{
    EXPECT_EQ (LoudestWindowsMeter (48000.0).windowLength(), 6000);
    EXPECT_EQ (LoudestWindowsMeter (44100.0).windowLength(), 5513); // 5512.5
    EXPECT_EQ (LoudestWindowsMeter (36.0).windowLength(), 5);       // 4.5
    EXPECT_EQ (LoudestWindowsMeter (1.0).windowLength(), 1);        // 0.125, at least one sample
}

TEST (LoudestWindowsMeter, AveragesTheSixLoudestWindowLevels)
{
    // 80 Hz: windows of 10 samples. Eight windows; the two quietest are left out.
    LoudestWindowsMeter meter (80.0);
    const std::vector<float> amplitudes { 0.015625f, 0.5f, 0.25f, 0.0f, 0.125f, 1.0f, 0.0625f, 0.1875f };
    const auto samples = constantWindows (amplitudes, 10);
    meter.add (samples.data(), (int) samples.size());

    const double expected = (db (0.5) + db (0.25) + db (0.125) + db (1.0) + db (0.0625) + db (0.1875)) / 6.0;
    ASSERT_TRUE (meter.level().has_value());
    EXPECT_NEAR (*meter.level(), expected, 1.0e-9);
}

TEST (LoudestWindowsMeter, FewerThanSixWindowsAndAPartialWindowCount)
{
    LoudestWindowsMeter meter (80.0);
    // One full window at 0.5, then 4 samples at 0.25 (its own count of 4) fed in odd pieces.
    auto samples = constantWindows ({ 0.5f }, 10);
    samples.insert (samples.end(), { 0.25f, -0.25f, 0.25f, -0.25f });
    meter.add (samples.data(), 3);
    meter.add (samples.data() + 3, 11);

    ASSERT_TRUE (meter.level().has_value());
    EXPECT_NEAR (*meter.level(), (db (0.5) + db (0.25)) / 2.0, 1.0e-9);
}

TEST (LoudestWindowsMeter, SilenceAndNonFiniteSamplesReadAsTheFloor)
{
    LoudestWindowsMeter meter (80.0);
    EXPECT_FALSE (meter.level().has_value());

    std::vector<float> silence (20, 0.0f);
    silence[3] = std::numeric_limits<float>::quiet_NaN();
    silence[15] = std::numeric_limits<float>::infinity();
    meter.add (silence.data(), (int) silence.size());
    EXPECT_DOUBLE_EQ (*meter.level(), -120.0);

    LoudestWindowsMeter quiet (80.0);
    const auto faint = constantWindows ({ 1.0e-7f }, 10); // -140 dB, floored
    quiet.add (faint.data(), (int) faint.size());
    EXPECT_DOUBLE_EQ (*quiet.level(), -120.0);
}
} // namespace
