/*
 * Checks the decibel helpers: conversions with a floor where -100 dB gives exactly zero gain and
 * tiny gains read -120 dB, a smoother that ramps geometrically over its set length, a meter that
 * jumps up at once and falls at a capped rate, and the debug text format and once-per-second
 * countdown.
 */
#include <gtest/gtest.h>

#include "engine/DebugLines.h"
#include "dsp/DecibelGain.h"

namespace
{
using namespace rigforge;

TEST (DecibelGain, ConvertsWithASilenceFloor)
{
    EXPECT_FLOAT_EQ (decibelsToGain (0.0f), 1.0f);
    EXPECT_NEAR (decibelsToGain (6.0f), 1.9952623f, 1e-6);
    EXPECT_NEAR (decibelsToGain (-99.9f), 1.0116e-5f, 1e-8);
    // -99.9 dB still gives a small gain, while -100 dB and anything below it give exact silence.
    EXPECT_EQ (decibelsToGain (-100.0f), 0.0f);
    EXPECT_EQ (decibelsToGain (-300.0f), 0.0f);
    EXPECT_EQ (gainToDecibels (0.0f), -120.0f);
    // Gains at or near zero are clamped to -120 dB instead of producing negative infinity.
    EXPECT_EQ (gainToDecibels (1.0e-9f), -120.0f);
    EXPECT_NEAR (gainToDecibels (0.5f), -6.0206f, 1e-4);
}

TEST (DecibelGain, SmootherRampsMultiplicativelyOverItsLength)
{
    // 20 ms at 1 kHz is 20 samples: the k-th value is 10^(6/20 · k/20).
    DecibelSmoother smoother;
    smoother.prepare (1000.0, 0.02, 0.0f);
    smoother.setTargetDecibels (6.0f);
    for (int k = 1; k <= 20; ++k)
        EXPECT_NEAR (smoother.getNextValue(), std::pow (10.0, 6.0 / 20.0 * k / 20.0), 1e-5) << k;
    // Smoothing ends after exactly the 20 samples, and the value then holds at 10^0.3, which is 6
    // dB.
    EXPECT_FALSE (smoother.isSmoothing());
    EXPECT_NEAR (smoother.getNextValue(), std::pow (10.0, 0.3), 1e-5);
}

TEST (DecibelGain, SmootherFadesToSilenceAndBackWithoutNaN)
{
    DecibelSmoother smoother;
    smoother.prepare (1000.0, 0.01, 0.0f);
    smoother.setTargetDecibels (-120.0f);
    float last = 1.0f;
    for (int k = 0; k < 10; ++k)
    {
        const float value = smoother.getNextValue();
        EXPECT_LE (value, last);
        last = value;
    }
    // -120 dB lies below the -100 dB floor, so the ramp ends at exact zero.
    EXPECT_EQ (smoother.getNextValue(), 0.0f);

    // Ramping up from exact zero must still give finite values and reach unity after the 10
    // samples.
    smoother.setTargetDecibels (0.0f);
    for (int k = 0; k < 10; ++k)
        EXPECT_TRUE (std::isfinite (smoother.getNextValue()));
    EXPECT_NEAR (smoother.getNextValue(), 1.0f, 1e-5);
}

TEST (DecibelGain, PreparedSmootherStartsAtItsTarget)
{
    DecibelSmoother smoother;
    smoother.prepare (48000.0, 0.05, -6.0f);
    EXPECT_FALSE (smoother.isSmoothing());
    // No ramp runs after prepare: the first value is already 10^(-6/20), about 0.501187.
    EXPECT_NEAR (smoother.getNextValue(), 0.501187f, 1e-5);
}

TEST (FallingMeter, RisesAtOnceAndFallsAtMostTwentyFourDbPerSecond)
{
    FallingMeter meter;
    EXPECT_EQ (meter.update (0.0f, 480, 48000.0), -120.0f);
    EXPECT_NEAR (meter.update (1.0f, 480, 48000.0), 0.0f, 1e-6);
    // 480 samples at 48 kHz is 10 ms: 0.24 dB per block.
    EXPECT_NEAR (meter.update (0.0f, 480, 48000.0), -0.24f, 1e-5);
    // The fall adds up across blocks: two quiet 10 ms blocks give -0.48 dB.
    EXPECT_NEAR (meter.update (0.0f, 480, 48000.0), -0.48f, 1e-5);
    // A block that is louder than the fallen value takes over at once.
    EXPECT_NEAR (meter.update (0.99f, 480, 48000.0), gainToDecibels (0.99f), 1e-5);
    // A block only slightly quieter than the meter is followed exactly.
    const float slightlyQuieter = gainToDecibels (0.99f) - 0.1f;
    EXPECT_NEAR (meter.update (decibelsToGain (slightlyQuieter), 480, 48000.0), slightlyQuieter, 1e-4);
}

TEST (DebugLines, FormatDecibelsWithSignAndOneDecimal)
{
    EXPECT_EQ (formatGainDb (0.0f), "+0.0 dB");
    // A positive value gets a plus sign and is rounded to one decimal, so 3.26 gives +3.3.
    EXPECT_EQ (formatGainDb (3.26f), "+3.3 dB");
    EXPECT_EQ (formatGainDb (-6.02f), "-6.0 dB");
    EXPECT_EQ (formatGainDb (-120.0f), "-120.0 dB");
}

TEST (DebugLines, CountdownWritesOnFirstBlockThenOncePerSecond)
{
    DebugCountdown countdown;
    std::vector<int> due;
    for (int block = 0; block < 250; ++block)
        if (countdown.advance (480, 48000))
            due.push_back (block);
    // 480 samples at 48 kHz is 10 ms, so 100 blocks make a second: blocks 0, 100 and 200 are due.
    EXPECT_EQ (due, (std::vector<int> { 0, 100, 200 }));
}
} // namespace
