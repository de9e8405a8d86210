// The synthetic cabinet as levelling measures through it: the built-in response at the host rate,
// scaled to unit energy.

#include <cmath>

#include <gtest/gtest.h>

#include "cabinet/SyntheticCabIr.h"
#include "content/autolevel/SyntheticCabLevelling.h"

namespace
{
double energyOf (const std::vector<float>& samples)
{
    double sum = 0.0;
    for (const auto x : samples)
        sum += (double) x * x;
    return sum;
}

TEST (SyntheticCabLevelling, UnitEnergyAtEveryHostRate)
{
    for (int rate : { 44100, 48000, 96000 })
    {
        const auto samples = rigforge::autolevel::syntheticCabSamplesForLevelling (rate);
        ASSERT_EQ (samples.size(), 2048u) << rate;
        EXPECT_NEAR (energyOf (samples), 1.0, 1.0e-5) << rate;
    }
}

TEST (SyntheticCabLevelling, IsTheBuiltInResponseComputedAtTheHostRate)
{
    // At 48 kHz it is the played response, rescaled.
    const auto played = rigforge::computeSyntheticCabResponse();
    const auto levelling = rigforge::autolevel::syntheticCabSamplesForLevelling (48000);
    const double scale = 1.0 / std::sqrt (energyOf (played));
    for (size_t i = 0; i < played.size(); ++i)
        ASSERT_NEAR (levelling[i], played[i] * scale, 1.0e-6) << i;

    // At 96 kHz the filters are recomputed: the response is not the 48 kHz one.
    const auto at96 = rigforge::autolevel::syntheticCabSamplesForLevelling (96000);
    double difference = 0.0;
    for (size_t i = 0; i < at96.size(); ++i)
        difference += std::abs (at96[i] - levelling[i]);
    EXPECT_GT (difference, 0.1);

    // The peak of the recomputed response is still the built-in one before the energy scaling.
    const auto raw96 = rigforge::computeSyntheticCabResponse (96000.0);
    float peak = 0.0f;
    for (const auto x : raw96)
        peak = std::max (peak, std::abs (x));
    EXPECT_NEAR (peak, 0.5360959f, 1.0e-6f);
}
} // namespace
