#include <gtest/gtest.h>

#include "effects/Compressor.h"
#include "support/Signals.h"

using rigforge::Compressor;

namespace
{
constexpr double kRate = 48000.0;

double dbToGain (double dB) { return std::pow (10.0, dB / 20.0); }
} // namespace

TEST (Compressor, SustainSetsThresholdRatioAndMakeUp)
{
    const struct
    {
        float sustain, thresholdDb, ratio, makeUpDb;
    } cases[] = {
        { 0.0f, -13.5f, 1.8f, 0.5f },
        { 0.5f, -22.5f, 3.3f, 3.25f },
        { 1.0f, -31.5f, 4.8f, 6.0f },
        { 2.0f, -31.5f, 4.8f, 6.0f }, // clamped
    };
    for (const auto& c : cases)
    {
        const auto curve = Compressor::Curve::forSustain (c.sustain);
        EXPECT_FLOAT_EQ (curve.thresholdDb, c.thresholdDb);
        EXPECT_FLOAT_EQ (curve.ratio, c.ratio);
        EXPECT_FLOAT_EQ (curve.makeUpDb, c.makeUpDb);
    }
}

// Below the threshold the wet path still gains 0.35 of the make-up: 0.175 dB at sustain 0 and
// 2.1 dB at sustain 1. A quiet 1 kHz tone keeps tanh in its linear region.
TEST (Compressor, QuietSignalGetsPartOfTheMakeUpGain)
{
    for (const auto& [sustain, expectedDb] : { std::pair { 0.0f, 0.175 }, std::pair { 1.0f, 2.1 } })
    {
        Compressor compressor;
        compressor.prepare (kRate);
        auto tone = rigforge::test::sine (1000.0, kRate, (int) kRate, 0.001f);
        compressor.compress (tone.data(), (int) tone.size(), sustain);
        const double settledPeak = rigforge::test::peakOf (tone.data() + tone.size() - 4800, 4800);
        EXPECT_NEAR (rigforge::test::toDb (settledPeak / 0.001), expectedDb, 0.01) << "sustain " << sustain;
    }
}

// A constant input reaches the detector only through its unfiltered quarter (the 110 Hz
// high-pass removes it from the rest), so 0.4 reads as 0.1 (-20 dB). At sustain 1 that is 11.5 dB
// above the -31.5 dB threshold: gain = 11.5 · (1/4.8 − 1) + 6 dB, then the soft saturation.
TEST (Compressor, SteadyGainAboveThresholdFollowsTheRatio)
{
    Compressor compressor;
    compressor.prepare (kRate);
    std::vector<float> level ((size_t) kRate * 3, 0.4f);
    compressor.compress (level.data(), (int) level.size(), 1.0f);

    const double gain = dbToGain (11.5 * (1.0 / 4.8 - 1.0) + 6.0);
    const double expected = std::tanh (1.08 * gain * 0.4) / 1.08;
    // Within 0.01 dB: the single-precision high-pass leaves a tiny residue of a constant input.
    EXPECT_NEAR (rigforge::test::toDb (level.back() / expected), 0.0, 0.01);
}

// Up to the threshold the gain is 0.35 of the make-up; just above it the full make-up less the
// compression, so the curve steps up by 0.65 of the make-up at the threshold.
TEST (Compressor, StaticCurveStepsFromPartialToFullMakeUpAtTheThreshold)
{
    const auto curve = Compressor::Curve::forSustain (0.5f);
    EXPECT_FLOAT_EQ (Compressor::staticGainDb (curve, -60.0f), 0.35f * 3.25f);
    EXPECT_FLOAT_EQ (Compressor::staticGainDb (curve, -22.5f), 0.35f * 3.25f);
    EXPECT_NEAR (Compressor::staticGainDb (curve, -22.4f), 0.1f * (1.0f / 3.3f - 1.0f) + 3.25f, 1.0e-5f);
    EXPECT_NEAR (Compressor::staticGainDb (curve, -12.5f), 10.0f * (1.0f / 3.3f - 1.0f) + 3.25f, 1.0e-5f);
}

// out = ((1 − w)·f·V + (1 − f))·dry + f·w·V·wet with w = 0.65·blend + 0.35 and V = ±7 dB.
TEST (Compressor, MixLawFoldsBlendLevelAndFade)
{
    const struct
    {
        float blend, level, fade;
        float dryWeight, wetWeight;
    } cases[] = {
        { 0.0f, 0.5f, 1.0f, 0.65f, 0.35f },    // never fully dry
        { 1.0f, 0.5f, 1.0f, 0.0f, 1.0f },
        { 0.5f, 0.5f, 1.0f, 0.325f, 0.675f },
        { 1.0f, 1.0f, 1.0f, 0.0f, (float) dbToGain (7.0) },
        { 1.0f, 0.0f, 1.0f, 0.0f, (float) dbToGain (-7.0) },
        { 0.0f, 0.5f, 0.0f, 1.0f, 0.0f },      // faded out: dry only
        { 0.0f, 0.5f, 0.5f, 0.825f, 0.175f },
    };
    for (const auto& c : cases)
    {
        float dryOnly[] = { 1.0f }, wetOnly[] = { 0.0f };
        float dryOff[] = { 0.0f }, wetOn[] = { 1.0f };
        Compressor::mix (dryOnly, wetOnly, &c.fade, 1, c.blend, c.level);
        Compressor::mix (dryOff, wetOn, &c.fade, 1, c.blend, c.level);
        EXPECT_NEAR (dryOnly[0], c.dryWeight, 1.0e-6f) << c.blend << " " << c.level << " " << c.fade;
        EXPECT_NEAR (dryOff[0], c.wetWeight, 1.0e-5f) << c.blend << " " << c.level << " " << c.fade;
    }
}

TEST (Compressor, ResetForgetsTheEnvelope)
{
    Compressor compressor;
    compressor.prepare (kRate);
    std::vector<float> loud ((size_t) kRate, 0.9f);
    compressor.compress (loud.data(), (int) loud.size(), 1.0f);

    Compressor fresh;
    fresh.prepare (kRate);
    compressor.reset();
    auto a = rigforge::test::sine (500.0, kRate, 480, 0.3f), b = a;
    compressor.compress (a.data(), 480, 1.0f);
    fresh.compress (b.data(), 480, 1.0f);
    EXPECT_EQ (a, b);
}
