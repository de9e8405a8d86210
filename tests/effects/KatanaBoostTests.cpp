#include <gtest/gtest.h>

#include "PedalResponse.h"
#include "effects/KatanaBoost.h"

using rigforge::KatanaBoost;
using namespace rigforge::test;

namespace
{
constexpr double kHostRate = 48000.0;
constexpr double kOversampledRate = 96000.0;
constexpr int kCapacity = 4096;

/** The 2 kHz peaking filter from its textbook definition (Q 1.5, gain 1.8·b + 0.8 dB). */
Complex presencePeak (double boost, double hz, double sampleRate)
{
    const double a = std::pow (10.0, (1.8 * boost + 0.8) / 40.0);
    const double w = 2.0 * kPi * 2000.0 / sampleRate;
    const double alpha = std::sin (w) / 3.0;
    const double a0 = 1.0 + alpha / a;
    return biquad ((1.0 + alpha * a) / a0, -2.0 * std::cos (w) / a0, (1.0 - alpha * a) / a0, -2.0 * std::cos (w) / a0,
                   (1.0 - alpha / a) / a0, hz, sampleRate);
}

/** Small-signal gain of the whole pedal at the oversampled rate: the tanh is linear near 0. */
double expectedSmallSignalGain (double boost, double volume, double hz, double sampleRate)
{
    const double rc = 0.005305165;
    const double h = rc / (1.0 / sampleRate + rc);
    const double drive = std::pow (10.0, 8.0 * boost / 20.0) * (1.8 * boost + 1.0);
    const double lowPassPole = std::exp (-2.0 * kPi * 10000.0 / sampleRate);
    return volume * drive
           * std::abs (rcHighPass (h, hz, sampleRate) * presencePeak (boost, hz, sampleRate)
                       * onePoleLowPass (lowPassPole, hz, sampleRate));
}
} // namespace

// The presence filter peaks by exactly its gain at 2 kHz, and the pedal's measured response at
// the oversampled rate matches the product of its filters at bass, presence and treble.
TEST (KatanaBoost, SmallSignalResponseIsTheProductOfItsFilters)
{
    for (float boost : { 0.0f, 0.3f, 1.0f })
    {
        EXPECT_NEAR (std::abs (presencePeak (boost, 2000.0, kOversampledRate)), std::pow (10.0, (1.8 * boost + 0.8) / 20.0), 1.0e-9);
        for (double hz : { 100.0, 2000.0, 8000.0 })
        {
            KatanaBoost katana;
            katana.prepare (kHostRate, kCapacity);
            const KatanaBoost::Settings settings { boost, 0.7f };
            const double measured = measuredSineGain (
                [&] (float* samples, int n) { katana.processOversampled (samples, n, settings); }, hz, kOversampledRate, 1.0e-4f);
            EXPECT_NEAR (toDb (measured), toDb (expectedSmallSignalGain (boost, 0.7, hz, kOversampledRate)), 0.01)
                << "boost " << boost << " at " << hz << " Hz";
        }
    }
}

// Through the 2x oversampler at the host rate, the passband response is that of the pedal's
// filters: the half-band filters are flat there.
TEST (KatanaBoost, HostRatePathKeepsThePassbandResponse)
{
    for (double hz : { 200.0, 1000.0, 6000.0 })
    {
        KatanaBoost katana;
        katana.prepare (kHostRate, kCapacity);
        const KatanaBoost::Settings settings { 0.5f, 1.0f };
        const double measured = measuredSineGain (
            [&] (float* samples, int n) { katana.process (samples, n, settings); }, hz, kHostRate, 1.0e-4f);
        EXPECT_NEAR (toDb (measured), toDb (expectedSmallSignalGain (0.5, 1.0, hz, kOversampledRate)), 0.05) << hz << " Hz";
    }
}

TEST (KatanaBoost, VolumeZeroSilencesThePedal)
{
    KatanaBoost katana;
    katana.prepare (kHostRate, kCapacity);
    auto loud = sine (220.0, kHostRate, 4000, 0.9f);
    katana.process (loud.data(), (int) loud.size(), { 1.0f, 0.0f });
    EXPECT_EQ (peakOf (loud.data(), (int) loud.size()), 0.0f);
}

TEST (KatanaBoost, LoudInputSaturatesAtTheVolume)
{
    KatanaBoost katana;
    katana.prepare (kHostRate, kCapacity);
    auto loud = sine (220.0, kHostRate, 48000, 0.9f);
    katana.processOversampled (loud.data(), (int) loud.size(), { 1.0f, 0.5f });
    // tanh never exceeds 1; the 2 kHz peak and the low-pass add a little overshoot on its edges.
    const float peak = peakOf (loud.data() + 24000, 24000);
    EXPECT_GT (peak, 0.45f);
    EXPECT_LT (peak, 0.5f * std::pow (10.0f, (1.8f + 0.8f) / 20.0f));
}

TEST (KatanaBoost, PresenceIsRecomputedOnlyWhenTheBoostMoves)
{
    KatanaBoost katana;
    katana.prepare (kHostRate, kCapacity);
    std::vector<float> block (64, 0.0f);
    katana.process (block.data(), 64, { 0.3f, 0.7f });
    const auto before = katana.presence();

    katana.process (block.data(), 64, { 0.3f + 5.0e-7f, 0.7f });
    EXPECT_EQ (katana.presence().b0, before.b0);

    katana.process (block.data(), 64, { 0.8f, 0.7f });
    const auto expected = KatanaBoost::presenceCoefficients (0.8f, kOversampledRate);
    EXPECT_EQ (katana.presence().b0, expected.b0);
    EXPECT_EQ (katana.presence().a2, expected.a2);
}

TEST (KatanaBoost, BlocksLongerThanTheCapacityPassUnchanged)
{
    KatanaBoost katana;
    katana.prepare (kHostRate, 256);
    auto block = sine (220.0, kHostRate, 512, 0.5f);
    const auto original = block;
    katana.process (block.data(), 512, {});
    EXPECT_EQ (block, original);
}
