#include <gtest/gtest.h>

#include "PedalResponse.h"
#include "effects/KlonDrive.h"

using rigforge::KlonDrive;
using namespace rigforge::test;

namespace
{
constexpr double kHostRate = 48000.0;
constexpr double kOversampledRate = 96000.0;
constexpr int kCapacity = 4096;

double pole (double hz) { return std::exp (-2.0 * kPi * hz / kOversampledRate); }
} // namespace

TEST (KlonDrive, GainKnobSetsDriveAndPathShares)
{
    const struct
    {
        float gain, drive, clean, clipped;
    } cases[] = {
        { 0.0f, 1.0f, 0.94f, 0.10f },  // 94 % clean beside 10 % clipped
        { 0.25f, 19.0f, 0.69f, 0.58f }, // √g = 0.5
        { 1.0f, 37.0f, 0.46f, 1.02f },
        { 5.0f, 37.0f, 0.46f, 1.02f },  // clamped
    };
    for (const auto& c : cases)
    {
        const auto blend = KlonDrive::Blend::forGain (c.gain);
        EXPECT_NEAR (blend.drive, c.drive, 1.0e-5f) << c.gain;
        EXPECT_NEAR (blend.cleanShare, c.clean, 1.0e-6f) << c.gain;
        EXPECT_NEAR (blend.clippedShare, c.clipped, 1.0e-6f) << c.gain;
    }
}

TEST (KlonDrive, ClipperIsSoftAboveAndTanhBelow)
{
    EXPECT_FLOAT_EQ (KlonDrive::clip (1.0f), 0.5f);
    EXPECT_FLOAT_EQ (KlonDrive::clip (3.0f), 0.75f);
    EXPECT_FLOAT_EQ (KlonDrive::clip (-1.0f), std::tanh (-0.9f));
    EXPECT_NEAR (KlonDrive::clip (-50.0f), -1.0f, 1.0e-6f);
}

// The block clipper the pedal runs is the clipper above, sample for sample, within the error
// of its vectorising tanh, across both half-waves and deep into saturation.
TEST (KlonDrive, BlockClipperFollowsTheClipper)
{
    std::vector<float> u;
    for (float v = -40.0f; v <= 40.0f; v += 0.0137f)
        u.push_back (v);
    auto clipped = u;
    KlonDrive::clipBlock (clipped.data(), (int) clipped.size());
    for (size_t i = 0; i < u.size(); ++i)
        ASSERT_NEAR (clipped[i], KlonDrive::clip (u[i]), 5.0e-7f) << u[i];
}

// The shelf is flat at DC and reaches A² = ±5 dB at Nyquist whatever its α; at treble 0.5 it is
// an exact pass-through.
TEST (KlonDrive, TrebleShelfSpansMinusToPlusFiveDecibels)
{
    for (const auto& [treble, nyquistDb] : { std::pair { 0.0f, -5.0 }, std::pair { 0.5f, 0.0 }, std::pair { 1.0f, 5.0 } })
    {
        const auto c = KlonDrive::trebleCoefficients (treble, kOversampledRate);
        EXPECT_NEAR (toDb (std::abs (biquad (c, 0.0, kOversampledRate))), 0.0, 1.0e-3) << treble;
        EXPECT_NEAR (toDb (std::abs (biquad (c, kOversampledRate / 2.0, kOversampledRate))), nyquistDb, 1.0e-3) << treble;
    }
    const auto flat = KlonDrive::trebleCoefficients (0.5f, kOversampledRate);
    EXPECT_EQ (flat.b0, 1.0f);
    EXPECT_EQ (flat.b1, flat.a1);
    EXPECT_EQ (flat.b2, flat.a2);
}

// Hand-worked first two samples of a 0.5 impulse at gain 0, treble 0.5 (a pass-through shelf)
// and output 0.5 (J = 0.36): 94 % of the clean low-pass beside 10 % of the clipped path.
TEST (KlonDrive, ImpulseMixesCleanAndClippedSharesAtGainZero)
{
    KlonDrive pedal;
    pedal.prepare (kHostRate, kCapacity);
    float samples[] = { 0.5f, 0.0f };
    pedal.processOversampled (samples, 2, { 0.0f, 0.5f, 0.5f });

    const double p6 = pole (6000.0), p140 = pole (140.0), p35 = pole (35.0), j = 0.36;
    const double k0 = (1.0 - p6) * 0.5, d0 = 0.5 * (1.0 + p140) * 0.5;
    const double r0 = (1.0 - p6) * (d0 / (d0 + 1.0));
    const double h0 = (0.94 * k0 + 0.10 * r0) * j;
    EXPECT_NEAR (samples[0], h0, 1.0e-6);

    const double k1 = p6 * k0, d1 = 0.5 * (1.0 + p140) * -0.5 + p140 * d0;
    const double r1 = (1.0 - p6) * std::tanh (0.9 * d1) + p6 * r0;
    const double h1 = (0.94 * k1 + 0.10 * r1) * j;
    EXPECT_NEAR (samples[1], p35 * h0 + (h1 - h0), 1.0e-6);
}

TEST (KlonDrive, OutputZeroSilencesThePedal)
{
    KlonDrive pedal;
    pedal.prepare (kHostRate, kCapacity);
    auto loud = sine (220.0, kHostRate, 4000, 0.9f);
    pedal.process (loud.data(), (int) loud.size(), { 1.0f, 0.5f, 0.0f });
    EXPECT_EQ (peakOf (loud.data(), (int) loud.size()), 0.0f);
}

TEST (KlonDrive, TrebleChangeRecomputesOnlyTheShelf)
{
    KlonDrive pedal;
    pedal.prepare (kHostRate, kCapacity);
    std::vector<float> block (64, 0.1f);
    pedal.process (block.data(), 64, { 0.3f, 0.5f, 0.5f });
    pedal.process (block.data(), 64, { 0.3f, 0.5f + 5.0e-7f, 0.5f });
    EXPECT_EQ (pedal.treble().b0, 1.0f);

    pedal.process (block.data(), 64, { 0.3f, 0.9f, 0.5f });
    const auto expected = KlonDrive::trebleCoefficients (0.9f, kOversampledRate);
    EXPECT_EQ (pedal.treble().b0, expected.b0);
    EXPECT_EQ (pedal.treble().a1, expected.a1);
}
