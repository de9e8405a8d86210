#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "dsp/Decibels.h"

namespace
{
using namespace rigforge;

// A unit that works in double keeps double: its levels are not rounded through float.
static_assert (std::is_same_v<decltype (decibelsToLinear (1.0)), double>);
static_assert (std::is_same_v<decltype (decibelsToLinear (1.0f)), float>);
static_assert (std::is_same_v<decltype (linearToDecibels (1.0)), double>);
static_assert (std::is_same_v<decltype (linearToDecibels (1.0f)), float>);

// Each level against 10^(dB/20) worked out in long double, within the rounding of the precision used.
TEST (Decibels, ConversionsMatchTheirDefinitions)
{
    for (const double dB : { -120.0, -60.0, -6.0206, -1.0, 0.0, 0.5, 6.0, 20.0, 40.0 })
    {
        const auto amplitude = (double) std::pow (10.0L, (long double) dB / 20.0L);
        EXPECT_NEAR (decibelsToLinear (dB), amplitude, amplitude * 1e-14) << dB;
        EXPECT_NEAR (decibelsToLinear ((float) dB), amplitude, amplitude * 1e-5) << dB;
        EXPECT_NEAR (decibelsToLinearByExp ((float) dB), amplitude, amplitude * 1e-5) << dB;
        EXPECT_NEAR (decibelsToMeanSquare ((float) dB), amplitude * amplitude, amplitude * amplitude * 1e-5) << dB;
        EXPECT_NEAR (decibelsToShelfAmplitude (dB), std::sqrt (amplitude), std::sqrt (amplitude) * 1e-14) << dB;

        EXPECT_NEAR (linearToDecibels (amplitude), dB, 1e-12) << dB;
        EXPECT_NEAR (linearToDecibels ((float) amplitude), dB, 1e-4) << dB;
        EXPECT_NEAR (meanSquareToDecibels (amplitude * amplitude), dB, 1e-12) << dB;
    }
}
} // namespace
