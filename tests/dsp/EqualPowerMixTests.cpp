#include <gtest/gtest.h>

#include <cmath>

#include "dsp/EqualPowerMix.h"

namespace
{
using namespace rigforge;

TEST (EqualPowerMix, BothLawsKeepThePowerAndMeetAtHalfway)
{
    for (const float share : { 0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f })
    {
        for (const auto shares : { squareRootLawShares (share), sineLawShares (share) })
        {
            EXPECT_NEAR (shares.dry * shares.dry + shares.wet * shares.wet, 1.0f, 1e-6f) << share;
            EXPECT_GE (shares.dry, -1e-7f);
            EXPECT_GE (shares.wet, 0.0f);
        }
    }
    // Half the wet share is half the power on each side for the square-root law; the sine law gets
    // there at half the angle.
    EXPECT_NEAR (squareRootLawShares (0.5f).wet, std::sqrt (0.5f), 1e-7f);
    EXPECT_NEAR (sineLawShares (0.5).wet, std::sqrt (0.5f), 1e-7f);
    EXPECT_NEAR (sineLawShares (0.5).dry, std::sqrt (0.5f), 1e-7f);
    // The square-root law's wet share is its power share; the sine law's is sin²(x·π/2).
    EXPECT_NEAR (squareRootLawShares (0.2f).wet * squareRootLawShares (0.2f).wet, 0.2f, 1e-7f);
    EXPECT_NEAR (sineLawShares (1.0 / 3.0).wet, 0.5f, 1e-7f);
}

TEST (EqualPowerMix, EndsAreDryAndWet)
{
    EXPECT_EQ (squareRootLawShares (0.0f).mix (0.3f, 0.9f), 0.3f);
    EXPECT_EQ (squareRootLawShares (1.0f).mix (0.3f, 0.9f), 0.9f);
    EXPECT_EQ (sineLawShares (0.0).mix (0.3f, 0.9f), 0.3f);
    EXPECT_NEAR (sineLawShares (1.0).mix (0.3f, 0.9f), 0.9f, 1e-7f);
    EXPECT_NEAR ((EqualPowerShares { 0.6f, 0.8f }.mix (2.0f, -1.0f)), 0.4f, 1e-7f);
}
} // namespace
