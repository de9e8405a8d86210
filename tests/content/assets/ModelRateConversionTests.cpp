// When a model runs through rate converters, and the largest block it is reset for, by its rate and
// the host's.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "content/assets/ModelRateConversion.h"

namespace
{
TEST (ModelMaxBlock, HostBlockUnlessTheModelIsConvertedFromAHigherRate)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double modelRate, hostRate;
        int block, expected;
    } cases[] = {
        { -1.0, 48000.0, 512, 512 },     // rate unknown
        { 48000.4, 48000.0, 512, 512 },  // within half a hertz
        { 44100.0, 48000.0, 512, 512 },  // slower model: fewer frames than the host block
        { 96000.0, 48000.0, 512, 1112 }, // ceil(512 x 2) + 88
        { 48000.0, 44100.0, 100, 197 },  // ceil(108.84) + 88
        { 48001.0, 48000.0, 512, 601 },  // ceil(512.01) + 88
        { 96001.0, 48000.0, 512, 512 },  // more than twice the host rate runs unconverted
        { 1.0e12, 48000.0, 512, 512 },   // an absurd rate asks for no huge buffer
        { 48000.0, 0.0, 512, 512 },
        { nan, 48000.0, 512, 512 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (rigforge::maximumModelBlock (c.modelRate, c.hostRate, c.block), c.expected) << c.modelRate << " / " << c.hostRate;
}

TEST (ModelRateConversion, KnownRatesMoreThanHalfAHertzApartAndAtMostTwiceTheHostAreConverted)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double modelRate, hostRate;
        bool converted;
    } cases[] = {
        { -1.0, 48000.0, false },    // rate unknown
        { 48000.5, 48000.0, false }, // within half a hertz
        { 48000.6, 48000.0, true },
        { 44100.0, 48000.0, true },  // slower models are converted too
        { 96000.0, 48000.0, true },  // exactly twice the host rate
        { 96001.0, 48000.0, false }, // more than twice
        { -5.0, 48000.0, false },    // a negative ratio
        { 48000.0, 0.0, false },
        { nan, 48000.0, false },
        { 0.5, 48000.0, false },     // below the converters' lowest rate
    };
    for (const auto& c : cases)
        EXPECT_EQ (rigforge::runsConverted (c.modelRate, c.hostRate), c.converted) << c.modelRate << " / " << c.hostRate;
}
} // namespace
