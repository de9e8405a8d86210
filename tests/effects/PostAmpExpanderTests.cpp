#include <gtest/gtest.h>

#include "effects/PostAmpExpander.h"
#include "support/Signals.h"

using rigforge::PostAmpExpander;

namespace
{
constexpr double kRate = 48000.0;

float fromDb (double dB) { return (float) std::pow (10.0, dB / 20.0); }

/** Runs a full-scale "model output" with a constant detector level for two seconds; returns the
    settled gain in dB. */
double settledGainDb (double detectorDb, float thresholdSettingDb)
{
    PostAmpExpander expander;
    expander.prepare (kRate);
    const int length = (int) kRate * 2;
    std::vector<float> signal ((size_t) length, 1.0f);
    std::vector<float> detector ((size_t) length, fromDb (detectorDb));
    expander.process (signal.data(), detector.data(), length, thresholdSettingDb);
    return 20.0 * std::log10 (signal.back());
}
} // namespace

TEST (PostAmpExpander, ThresholdSettingIsClampedToMinus60ToMinus30)
{
    EXPECT_FLOAT_EQ (PostAmpExpander::effectiveThresholdDb (-80.0f), -60.0f);
    EXPECT_FLOAT_EQ (PostAmpExpander::effectiveThresholdDb (-10.0f), -30.0f);
    EXPECT_FLOAT_EQ (PostAmpExpander::effectiveThresholdDb (-45.0f), -45.0f);
    EXPECT_FLOAT_EQ (PostAmpExpander::effectiveThresholdDb (std::nanf ("")), -50.0f);
    EXPECT_FLOAT_EQ (PostAmpExpander::effectiveThresholdDb (INFINITY), -50.0f);
}

// Below the threshold the expander works 1:2 (half the distance to the threshold), at most 20 dB.
TEST (PostAmpExpander, SettledGainIsHalfTheDistanceBelowThresholdAtMost20Db)
{
    const struct
    {
        double detectorDb;
        float thresholdDb;
        double expectedGainDb;
    } cases[] = {
        { -40.0, -50.0f, 0.0 },   // above
        { -60.0, -50.0f, -5.0 },  // 10 dB below
        { -80.0, -50.0f, -15.0 }, // 30 dB below
        { -100.0, -50.0f, -20.0 },
        { -70.0, -80.0f, -5.0 },  // -80 acts as -60
        { -35.0, -10.0f, -2.5 },  // -10 acts as -30
    };
    for (const auto& c : cases)
        EXPECT_NEAR (settledGainDb (c.detectorDb, c.thresholdDb), c.expectedGainDb, 0.01)
            << c.detectorDb << " dB against " << c.thresholdDb;
}

// A loud amplifier tail after the input stops: the detector's mean square decays as
// A²·exp(-n / 480) at 48 kHz, so a -40 dB input falls below -50 dB after
// 10 dB · 480 · ln(10) / 10 = 1105.2 samples; the gain then holds at 0 dB for 480 samples and
// closes towards -20 dB with the 80 ms closing time.
TEST (PostAmpExpander, CutsTheAmplifierTailAfterTheInputHasBeenQuietFor10Ms)
{
    PostAmpExpander expander;
    expander.prepare (kRate);
    ASSERT_EQ (expander.holdLength(), 480);

    const int settle = (int) kRate;
    std::vector<float> detector ((size_t) settle, fromDb (-40.0));
    std::vector<float> warmUp ((size_t) settle, 0.5f);
    expander.process (warmUp.data(), detector.data(), settle, -50.0f);
    ASSERT_FLOAT_EQ (warmUp.back(), 0.5f);

    const int length = (int) kRate;
    std::vector<float> tail ((size_t) length, 0.5f);
    const std::vector<float> silentInput ((size_t) length, 0.0f);
    expander.process (tail.data(), silentInput.data(), length, -50.0f);

    const int firstBelow = 1105, lastHeld = firstBelow + 479;
    for (int i = 0; i <= lastHeld - 2; ++i)
        ASSERT_EQ (tail[(size_t) i], 0.5f) << "sample " << i;
    EXPECT_LT (tail[(size_t) lastHeld + 2], 0.5f);

    // During the hold the level fell another 480 · 0.00905 = 4.34 dB, so the target starts at
    // -2.17 dB and then falls 0.00452 dB per sample (half the detector's fall). A one-pole follower
    // with the 80 ms (3840-sample) closing time is, one time constant later,
    // 2.17 · (1 - e⁻¹) + 0.00452 · 3840 · e⁻¹ ≈ 7.76 dB down. It never passes -20 dB.
    const double afterOneClosingTime = 20.0 * std::log10 (tail[(size_t) (lastHeld + 3840)] / 0.5);
    EXPECT_NEAR (afterOneClosingTime, -7.76, 0.1);
    EXPECT_NEAR (20.0 * std::log10 (tail.back() / 0.5), -20.0, 0.01);
}

TEST (PostAmpExpander, WithoutADetectorTheSignalItselfIsMeasured)
{
    PostAmpExpander expander;
    expander.prepare (kRate);
    std::vector<float> loud ((size_t) kRate, 0.5f);
    expander.process (loud.data(), nullptr, (int) loud.size(), -50.0f);
    EXPECT_FLOAT_EQ (loud.back(), 0.5f);

    std::vector<float> hiss ((size_t) kRate * 2, fromDb (-70.0));
    expander.process (hiss.data(), nullptr, (int) hiss.size(), -50.0f);
    EXPECT_NEAR (20.0 * std::log10 (hiss.back()), -70.0 - 10.0, 0.01);
}

TEST (PostAmpExpander, ResetReopensAtOnce)
{
    PostAmpExpander expander;
    expander.prepare (kRate);
    std::vector<float> hiss ((size_t) kRate, 0.1f);
    const std::vector<float> silence ((size_t) kRate, 0.0f);
    expander.process (hiss.data(), silence.data(), (int) hiss.size(), -50.0f);
    ASSERT_NEAR (expander.currentGainDb(), -20.0f, 0.01f);

    expander.reset();
    EXPECT_EQ (expander.currentGainDb(), 0.0f);
    float sample = 0.1f;
    const float loud = 0.5f;
    expander.process (&sample, &loud, 1, -50.0f);
    EXPECT_FLOAT_EQ (sample, 0.1f);
}
