#include <gtest/gtest.h>

#include "PedalResponse.h"
#include "effects/BluesBreaker.h"

using rigforge::BluesBreaker;
using namespace rigforge::test;

namespace
{
constexpr double kHostRate = 48000.0;
constexpr double kOversampledRate = 96000.0;
constexpr int kCapacity = 4096;

double pole (double hz) { return std::exp (-2.0 * kPi * hz / kOversampledRate); }
} // namespace

TEST (BluesBreaker, ClipperSquashesNegativeHalfWavesHarder)
{
    const struct
    {
        float z, expected;
    } cases[] = {
        { 0.0f, 0.0f },
        { 0.5f, std::tanh (0.5f) },
        { -0.5f, std::tanh (-0.75f) / 1.5f },
        { 20.0f, 1.0f },
        { -20.0f, -1.0f / 1.5f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (BluesBreaker::clip (c.z), c.expected, 1.0e-6f) << c.z;
}

// The block clipper the pedal runs is the clipper above, sample for sample, within the error
// of its vectorising tanh, across both half-waves and deep into saturation.
TEST (BluesBreaker, BlockClipperFollowsTheClipper)
{
    std::vector<float> z;
    for (float v = -40.0f; v <= 40.0f; v += 0.0137f)
        z.push_back (v);
    auto clipped = z;
    BluesBreaker::clipBlock (clipped.data(), (int) clipped.size());
    for (size_t i = 0; i < z.size(); ++i)
        ASSERT_NEAR (clipped[i], BluesBreaker::clip (z[i]), 5.0e-7f) << z[i];
}

// Driven hard, the positive half-waves flatten at +1 and the negative ones at −2/3.
TEST (BluesBreaker, HeavyDriveGivesAsymmetricPlateaus)
{
    BluesBreaker pedal;
    pedal.prepare (kHostRate, kCapacity);
    auto note = sine (200.0, kOversampledRate, 96000, 0.5f);
    pedal.processOversampled (note.data(), (int) note.size(), { 1.0f, 1.0f, 1.0f });

    float highest = 0.0f, lowest = 0.0f;
    for (size_t i = 48000; i < note.size(); ++i)
    {
        highest = std::max (highest, note[i]);
        lowest = std::min (lowest, note[i]);
    }
    EXPECT_NEAR (highest, 1.0f, 0.02f);
    EXPECT_NEAR (lowest, -1.0f / 1.5f, 0.02f);
}

// At gain 0 the clipper's slope at 0 is 1 on both sides, so a quiet signal sees only the 20 Hz
// high-pass and the tone low-pass (700·10^tone Hz) times the volume.
TEST (BluesBreaker, SmallSignalResponseFollowsTheToneLowPass)
{
    for (float tone : { 0.0f, 0.5f, 1.0f })
    {
        EXPECT_NEAR (BluesBreaker::toneCornerHz (tone), 700.0 * std::pow (10.0, tone), 1.0e-6);
        for (double hz : { 50.0, 1000.0, 6000.0 })
        {
            BluesBreaker pedal;
            pedal.prepare (kHostRate, kCapacity);
            const BluesBreaker::Settings settings { 0.0f, tone, 0.8f };
            const double measured = measuredSineGain (
                [&] (float* samples, int n) { pedal.processOversampled (samples, n, settings); }, hz, kOversampledRate, 1.0e-4f);
            const double expected = 0.8 * std::abs (differencingHighPass (1.0, pole (20.0), hz, kOversampledRate)
                                                    * onePoleLowPass (pole (700.0 * std::pow (10.0, tone)), hz, kOversampledRate));
            EXPECT_NEAR (toDb (measured), toDb (expected), 0.01) << "tone " << tone << " at " << hz << " Hz";
        }
    }
}

TEST (BluesBreaker, GainRaisesTheSmallSignalLevelFiftyfold)
{
    BluesBreaker pedal;
    pedal.prepare (kHostRate, kCapacity);
    const double atFull = measuredSineGain (
        [&] (float* samples, int n) { pedal.processOversampled (samples, n, { 1.0f, 1.0f, 1.0f }); }, 1000.0, kOversampledRate, 1.0e-6f);
    BluesBreaker clean;
    clean.prepare (kHostRate, kCapacity);
    const double atZero = measuredSineGain (
        [&] (float* samples, int n) { clean.processOversampled (samples, n, { 0.0f, 1.0f, 1.0f }); }, 1000.0, kOversampledRate, 1.0e-6f);
    EXPECT_NEAR (atFull / atZero, 50.0, 0.05);
}

// Moving the tone recomputes the low-pass pole only; the filters keep their memories, so the
// output carries on from the old state instead of restarting from silence.
TEST (BluesBreaker, ToneChangeRecomputesThePoleAndKeepsTheMemories)
{
    BluesBreaker pedal, restarted;
    pedal.prepare (kHostRate, kCapacity);
    restarted.prepare (kHostRate, kCapacity);
    auto first = sine (300.0, kHostRate, 1024, 0.3f);
    pedal.process (first.data(), 1024, { 0.5f, 0.2f, 1.0f });

    auto second = sine (300.0, kHostRate, 1024, 0.3f, 2.0 * kPi * 300.0 * 1024 / kHostRate);
    auto secondFresh = second;
    pedal.process (second.data(), 1024, { 0.5f, 0.8f, 1.0f });
    restarted.process (secondFresh.data(), 1024, { 0.5f, 0.8f, 1.0f });

    EXPECT_FLOAT_EQ (pedal.tonePole(), (float) pole (700.0 * std::pow (10.0, 0.8)));
    EXPECT_GT (std::abs (second[0] - secondFresh[0]), 1.0e-3f);
}
